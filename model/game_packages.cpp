/*
 * Carries out the game-package step for a list of records in two passes that share one downloader.
 * The first pass refuses unsafe records and fetches each record's data file, icon and package into
 * the install folder. Package and data file go through a temp file, and only the package is
 * checked against its hashes. The pass also remembers the last resolution given. The second pass
 * applies that resolution, then makes shortcuts and runs the console tool's install command for
 * every record not refused. A stop requested on the downloader is checked between steps and ends
 * the work early.
 */
#include "model/game_packages.h"

#include <chrono>
#include <thread>

#include "common/log.h"
#include "model/shortcut.h"
#include "net/http_downloader.h"
#include "platform/process.h"
#include "utility/md5.h"
#include "utility/process.h"
#include "utility/safe_name.h"
#include "utility/sha256.h"
#include "utility/strings.h"
#include "utility/ufile.h"

using utility::ufile::joinPath;

namespace {

// Two minutes for each package install; after that the loop moves on while the tool may still be
// running.
constexpr uint32_t kInstallWaitMs = 120000;
// A stop is noticed within about this many milliseconds of waiting on the console tool.
constexpr uint32_t kStopCheckMs = 100;

std::wstring consoleTool(const std::wstring& installPath) { return joinPath(installPath, L"qxconsole"); }

bool isPlainHttp(const std::wstring& url) {
    // Case-insensitive prefix test; an address shorter than seven characters, including an empty
    // one, never counts as plain http.
    return url.size() >= 7 && utility::equalsNoCase(std::wstring_view(url).substr(0, 7), L"http://");
}

// True when the file's hashes match those the record gives.
bool matchesHashes(const std::wstring& file, const AppPackageInfo& app) {
    // An empty hash in the record skips that check, so a record with neither hash always passes;
    // hex case is ignored.
    if (!app.md5.empty() && !utility::equalsNoCase(utility::md5HexOfFile(file), app.md5)) {
        NLOG(L"game package md5 mismatch: refused %s", app.downloadUrl);
        return false;
    }
    if (!app.sha256.empty() && !utility::equalsNoCase(utility::sha256HexOfFile(file), app.sha256)) {
        NLOG(L"game package sha256 mismatch: refused %s", app.downloadUrl);
        return false;
    }
    return true;
}

// Downloads to "<file>.tmp" and moves it into place only when `check` passes, so a broken transfer or a wrong
// file never lies under the final name.
bool downloadViaTemp(net::CHttpDownloader& downloader, const std::wstring& url, const std::wstring& file,
                     net::IHttpDownloadSink* sink, const std::function<bool(const std::wstring&)>& check = {}) {
    std::wstring temp = file + L".tmp";
    // A leftover temp file from an earlier run is removed first, so the transfer starts from
    // nothing.
    if (utility::ufile::exists(temp)) utility::ufile::removeFile(temp);
    // check runs on the temp file before the move; on a failed transfer or check, the temp file is
    // deleted and any file already under the final name is left as it was.
    if (downloader.downloadToFile(url, temp, sink) && (!check || check(temp)))
        return utility::ufile::moveFile(temp, file,
                                        utility::ufile::kMoveReplaceExisting | utility::ufile::kMoveCopyAllowed);
    if (utility::ufile::exists(temp)) utility::ufile::removeFile(temp);
    return false;
}

// Runs the console tool and waits up to `timeoutMs`, looking for a stop every kStopCheckMs; a tool still
// running then is left to finish its work.
void runConsoleTool(const std::wstring& installPath, const std::wstring& parameters, uint32_t timeoutMs,
                    const net::CHttpDownloader& stopSource) {
    platform::Process child = utility::process::create(consoleTool(installPath), parameters, false);
    if (!child.valid()) return;
    // With kWaitForever the loop ends only when the tool finishes or a stop is seen; otherwise,
    // for example with 120000 ms, it makes up to 1200 waits of 100 ms.
    for (uint32_t waited = 0; timeoutMs == platform::kWaitForever || waited < timeoutMs; waited += kStopCheckMs) {
        // Any result other than a timeout, whether an exit or a failed wait, ends the wait.
        if (child.wait(kStopCheckMs).status != platform::WaitResult::Status::Timeout) return;
        if (stopSource.isStopRequested()) {
            NLOG(L"console tool still running at stop: left to finish");
            return;
        }
    }
}

}  // namespace

std::wstring gamePackageFile(const std::wstring& installPath, const AppPackageInfo& app) {
    // The extension follows isXapk: a game name "Foo" gives "Foo.xapk" or "Foo.apk" before the
    // safety check.
    auto name = utility::safeFileName(app.gameName + (app.isXapk ? L".xapk" : L".apk"));
    return name ? joinPath(installPath, *name) : std::wstring();
}

std::wstring gameDataFile(const std::wstring& installPath, const AppPackageInfo& app) {
    auto name = utility::safeFileName(app.packageName + L".obb");
    return name ? joinPath(installPath, *name) : std::wstring();
}

std::wstring gameIconFile(const std::wstring& installPath, const AppPackageInfo& app) {
    auto name = utility::safeFileName(app.packageName + L".ico");
    return name ? joinPath(installPath, *name) : std::wstring();
}

bool gamePackageRefused(const AppPackageInfo& app) {
    // This test applies only to records that have a download address; an empty address falls to
    // the next test, which lets it through because it is not plain http.
    if (app.sha256Required && app.sha256.empty() && !app.downloadUrl.empty()) {
        NLOG(L"game package refused: the signed document gives no sha256: %s", app.downloadUrl);
        return true;
    }
    // A plain http address is accepted when either hash is given, because matchesHashes then
    // checks the downloaded file before it is moved into place.
    if (!isPlainHttp(app.downloadUrl) || !app.md5.empty() || !app.sha256.empty()) return false;
    NLOG(L"game package refused: plain http address and the document gives no sha256 or md5: %s", app.downloadUrl);
    return true;
}

std::wstring installApkParameters(const std::wstring& installPath, const AppPackageInfo& app) {
    using utility::process::quoteArgument;
    // Names come from the network: quoted, so that none can add arguments of its own.
    std::wstring params = L"installapk --index 0 --filename " + quoteArgument(gamePackageFile(installPath, app), true);
    // The data-file arguments are added whenever the record names an obb address, whether or not
    // the data file was fetched.
    if (!app.obbUrl.empty())
        params += L" --packagename " + quoteArgument(app.packageName) + L" --fileobb " +
                  quoteArgument(gameDataFile(installPath, app), true);
    params += L" --wait --hide";
    return params;
}

std::wstring installGamePackages(const std::vector<AppPackageInfo>& apps, const std::wstring& installPath,
                                 const GamePackageProgress& progress, net::CHttpDownloader& downloader) {
    auto stopped = [&downloader] { return downloader.isStopRequested(); };
    std::wstring resolution;
    // Marks records the install pass skips: those refused by policy and those whose package did
    // not arrive.
    std::vector<bool> refused(apps.size(), false);
    // The stop is checked before each record, so a stop during a record ends the loop after that
    // record's remaining steps have checked it.
    for (size_t i = 0; i < apps.size() && !stopped(); ++i) {
        const AppPackageInfo& r = apps[i];
        if (progress.onPackage) progress.onPackage(i + 1, apps.size(), r.gameName);
        if (gamePackageRefused(r)) {
            refused[i] = true;
            continue;
        }
        // A plain http data file is refused whatever hashes the record gives, since those hashes
        // are checked only against the package.
        if (!r.obbUrl.empty() && isPlainHttp(r.obbUrl)) {
            NLOG(L"game data file refused: plain http address with no hash: %s", r.obbUrl);
        } else if (!r.obbUrl.empty()) {
            std::wstring data = gameDataFile(installPath, r);
            if (data.empty())
                NLOG(L"unsafe package name, data file skipped: %s", r.packageName);
            else
                downloadViaTemp(downloader, r.obbUrl, data, progress.downloadSink);
        }
        if (!r.iconUrl.empty()) {
            std::wstring icon = gameIconFile(installPath, r);
            // Up to three tries 20 ms apart, written straight to the final name with no progress
            // sink; an empty icon path skips them all.
            for (int attempt = 0; attempt < 3 && !icon.empty() && !stopped(); ++attempt) {
                if (downloader.downloadToFile(r.iconUrl, icon, nullptr)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // A later record's resolution replaces an earlier one, so only the last non-empty value is
        // applied, and only once.
        if (!r.resolution.empty()) resolution = r.resolution;
        std::wstring package = gamePackageFile(installPath, r);
        if (package.empty())
            NLOG(L"unsafe game name, package skipped: %s", r.gameName);
        else if (!stopped()) {
            bool placed = downloadViaTemp(downloader, r.downloadUrl, package, progress.downloadSink,
                                          [&r](const std::wstring& temp) { return matchesHashes(temp, r); });
            // Only what arrived (and passed its hashes) now is installed, never an older file of that name.
            if (!placed) {
                NLOG(L"game package not downloaded: not installed %s", r.downloadUrl);
                refused[i] = true;
            }
        }
    }
    // A stop during the first pass returns an empty name, with no resolution change and no
    // installs.
    if (stopped()) {
        NLOG(L"game packages stopped");
        return {};
    }

    if (!resolution.empty()) {
        NLOG(L"setup resolution %s", resolution);
        runConsoleTool(installPath, L"modify --index 0 --resolution " + utility::process::quoteArgument(resolution),
                       platform::kWaitForever, downloader);
    }
    if (progress.onInstalling) progress.onInstalling();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::wstring lastPackage;
    for (size_t i = 0; i < apps.size(); ++i) {
        const AppPackageInfo& r = apps[i];
        if (stopped()) break;
        if (refused[i]) continue;  // nothing vouches for what would be installed
        std::wstring icon = gameIconFile(installPath, r);
        // A shortcut needs the icon file to exist, whether it was fetched now or was left there
        // before.
        if (!icon.empty() && utility::ufile::exists(icon)) {
            NLOG(L"create short cut %s", r.gameName);
            helper::disk::createGameLauncher(r.gameName, r.packageName, icon, installPath);
        }
        // Set before the file-name check below, so a record whose game name was unsafe can still
        // be the name returned.
        lastPackage = r.packageName;
        if (gamePackageFile(installPath, r).empty()) continue;  // nothing was downloaded for it
        // Each install waits at most kInstallWaitMs; a stop seen during the wait ends the loop at
        // its next check.
        runConsoleTool(installPath, installApkParameters(installPath, r), kInstallWaitMs, downloader);
    }
    return lastPackage;
}
