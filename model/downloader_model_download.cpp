// The emulator installer download: waiting for its address, the two transports, progress and results.
#include <cwctype>
#include <filesystem>

#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "common/log.h"
#include "net/vx_curl_downloader.h"
#include "platform/main_loop.h"
#include "platform/process.h"
#include "platform/system.h"
#include "net/http_resume.h"
#include "utility/md5.h"
#include "utility/sha256.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace {

constexpr int kTicksBeforeDefaultUrl = 7;
constexpr uint64_t kMinimumCurlDownload = 1048576;
constexpr uint32_t kProgressIntervalMs = 1000;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Beside the installer, so the next start of the installer finds it.
std::wstring partialPathOf(const std::wstring& target) { return target + L".part"; }

}  // namespace

std::wstring DownloaderModel::getPlayerUrl() const {
    std::lock_guard<std::mutex> g(playerUrlLock_);
    return playerUrl_;
}

void DownloaderModel::setPlayerUrl(const std::wstring& url) {
    std::lock_guard<std::mutex> g(playerUrlLock_);
    playerUrl_ = url;
}

void DownloaderModel::startDownloadPlayer() {
    NIMBARO_ASSERT_UI_THREAD();
    if (isStopping()) return;
    if (!getPlayerUrl().empty()) {
        auto* task = new utility::MemberFuncRunable<DownloaderModel>(this, &DownloaderModel::_threadDownloadPlayer);
        if (downloadThread.start(task))
            downloadStarted_ = true;
        else
            task->release();  // the download runs once per process
        return;
    }
    NLOG(L"start downloader. bug getting player url");
    retryTimer.start(retryPeriodMs, [this] { onRetryTick(); });
}

// The address and its MD5 reach the model together, in one post from urlThread, so the timer never needs
// to wait for that thread: it sees no address or the complete one.
void DownloaderModel::onRetryTick() {
    int tick = retryTicks_++;
    if (tick < kTicksBeforeDefaultUrl && getPlayerUrl().empty()) return;
    if (getPlayerUrl().empty()) {
        setPlayerUrl(ConfigImp::instance()->getInstallerUrl());
        sendEvent(L"download_defaultUrl", openId);
    }
    startDownloadPlayer();
    retryTimer.stop();
}

// installPath, openId, the address and playerMd5 do not change once startDownloadPlayer started this
// thread (a late variant document is ignored); the result reaches the UI thread by posting.
void DownloaderModel::_threadDownloadPlayer() {
    NLOG(L"download player");
    if (!utility::ufile::exists(installPath)) utility::ufile::makeDir(installPath);
    lastProgressTick = 0;
    std::wstring target = ConfigImp::instance()->getInstallerPath(installPath);
    uint32_t start = platform::tickCount();

    bool success = false;
    // Nothing vouches for an installer that came over plain http without a hash: it must not run.
    if (!refusedUnchecked(getPlayerUrl())) {
        success = _downloadByNet(target);
        if (!success && !isStopping()) success = downloadByCurl(target);
        if (success) {
            success = verifyInstaller(target);
            // The saved part may have come from a server that changed the file under the same tag.
            if (!success && lastTransferResumed_ && !isStopping()) {
                NLOG(L"the resumed installer failed its check: downloading it whole once more");
                net::PartialDownload::discard(partialPathOf(target));
                success = downloadOnce(getPlayerUrl(), target) && verifyInstaller(target);
            }
        }
    }
    if (!success && !isStopping() && !playerUrlSpare.empty() && !refusedUnchecked(playerUrlSpare)) {
        NLOG(L"download from the spare mirror %s", playerUrlSpare);
        success = downloadOnce(playerUrlSpare, target) && verifyInstaller(target);
        NLOG(L"spare mirror download finished, success = %d", success ? 1 : 0);
    }
    if (isStopping()) {
        NLOG(L"download stopped, success = %d", success ? 1 : 0);
        return;
    }

    uint32_t elapsed = ((platform::tickCount() - start) / 1000 + 29) / 30 * 30;
    std::wstring label = openId + L"_" + std::to_wstring(elapsed);
    // The event is queued before the window hears of the result: an exit that follows at once still sends it.
    if (success) {
        sendEvent(L"download_Success", label);
        uiPoster.post([this] {
            if (onDownloadSucceeded) onDownloadSucceeded();
        });
    } else {
        sendEvent(L"download_Error", label);
        uiPoster.post([this] {
            if (onDownloadFailed) onDownloadFailed();
        });
    }
    NLOG(L"download finished, success = %d, elapse = %d", success ? 1 : 0, elapsed);
}

bool DownloaderModel::refusedUnchecked(const std::wstring& url) const {
    static const std::wstring plain = L"http://";
    if (url.size() < plain.size() || !playerMd5.empty() || !playerSha256.empty()) return false;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (wchar_t(std::towlower(wint_t(url[i]))) != plain[i]) return false;
    }
    NLOG(L"installer address is plain http and the configuration gives no md5: refused %s", url);
    return true;
}

bool DownloaderModel::downloadByCurl(const std::wstring& target) {
    NLOG(L"download by vxcurl");
    // Into the partial file as well: a broken transfer never leaves a half installer under its own name,
    // and the next attempt or start continues it.
    std::wstring partial = partialPathOf(target);
    const utility::UiPoster& poster = uiPoster;
    bool done = VxCurlDownloader::resumeFile(
        partial, utility::wideToAnsi(getPlayerUrl()),
        [this, &poster](int percent) {
            poster.post([this, percent] {
                if (onCurlProgress) onCurlProgress(percent);
            });
        },
        &stopping_, &lastTransferResumed_);
    if (!done) return false;
    uint64_t size = 0;
    if (!utility::ufile::getFileSize(partial, size) || size < kMinimumCurlDownload) {
        // Complete but too small to be an installer: nothing to continue.
        net::PartialDownload::discard(partial);
        return false;
    }
    return promotePartial(target);
}

bool DownloaderModel::downloadOnce(const std::wstring& url, const std::wstring& target) {
    lastProgressTick = 0;
    if (isStopping()) return false;
    std::wstring partial = partialPathOf(target);
    if (!installerDownloader.resumeToFile(url, partial, this, &lastTransferResumed_)) {
        NLOG(L"extra download failed file = %s", target);
        return false;
    }
    return promotePartial(target);
}

bool DownloaderModel::promotePartial(const std::wstring& target) {
    std::wstring partial = partialPathOf(target);
    if (!utility::ufile::moveFile(partial, target,
                                  utility::ufile::kMoveReplaceExisting | utility::ufile::kMoveCopyAllowed))
        return false;
    utility::ufile::removeFile(net::PartialDownload::metaPath(partial));
    return true;
}

bool DownloaderModel::verifyInstaller(const std::wstring& target) {
    if (!playerMd5.empty()) {
        std::string actual = utility::md5HexOfFile(target);
        if (!sameIgnoringCase(actual, playerMd5)) {
            // A damaged or substituted installer must never run.
            NLOG(L"installer md5 mismatch: expected %s, got %s", utility::utf8ToWide(playerMd5),
                 utility::utf8ToWide(actual));
            utility::ufile::removeFile(target);
            return false;
        }
    }
    if (!playerSha256.empty()) {
        std::string actual = utility::sha256HexOfFile(target);
        if (!sameIgnoringCase(actual, playerSha256)) {
            NLOG(L"installer sha256 mismatch: expected %s, got %s", utility::utf8ToWide(playerSha256),
                 utility::utf8ToWide(actual));
            utility::ufile::removeFile(target);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::permissions(
        utility::ufile::toNative(target),
        std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add, ec);
    if (ec) {
        NLOG(L"installer cannot be made executable, error = %d", ec.value());
        return false;
    }
    return true;
}

bool DownloaderModel::_downloadByNet(const std::wstring& target) {
    lastProgressTick = 0;
    std::wstring url = getPlayerUrl();
    NLOG(L"start download player playerurl is %s", url);
    // What a cut-off attempt (of this run or an earlier start) left is continued, not deleted.
    std::wstring partial = partialPathOf(target);

    bool ok = installerDownloader.resumeToFile(url, partial, this, &lastTransferResumed_);
    if (!ok && !isStopping()) {
        installerDownloader.stop();
        // stop() raises the model's flag before the downloader's: if the reset below undid a stop, the
        // check after it sees the model's flag; a stop after the check sets the downloader's flag again.
        installerDownloader.resetStop();
        if (!isStopping()) ok = installerDownloader.resumeToFile(url, partial, this, &lastTransferResumed_);
    }
    if (ok) ok = promotePartial(target);
    if (!ok) {
        NLOG(L"download file error file = %s", target);
        return false;
    }
    NLOG(L"download file success file = %s", target);
    return true;
}

bool DownloaderModel::onDownloadProgress(const char*, unsigned, uint64_t received, uint64_t total) {
    uint32_t now = platform::tickCount();
    if (lastProgressTick != 0 && now < lastProgressTick + kProgressIntervalMs) return true;
    lastProgressTick = now;
    if (total == UINT64_MAX) total = received < 300000000u ? 300000000u : received + 1024u;
    if (total == 0) total = 1;
    uiPoster.post([this, received, total] {
        progressPercent = int32_t(double(received) / double(total) * 100.0);
        if (onNetProgress) onNetProgress(progressPercent, int(received), int(total));
    });
    return true;
}
