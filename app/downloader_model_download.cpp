// The emulator installer download: waiting for its address, the two transports, progress and results.
#include <filesystem>

#include "app/config_imp.h"
#include "app/downloader_model.h"
#include "common/log.h"
#include "net/vx_curl_downloader.h"
#include "platform/process.h"
#include "platform/system.h"
#include "utility/md5.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace {

// With no address yet, ticks 0 to 6 return at once, and the eighth tick (index 7) is the first to
// go on with the configured default address.
constexpr int kTicksBeforeDefaultUrl = 7;
// A vxcurl transfer smaller than 1 MiB counts as failed, and its file is removed.
constexpr uint64_t kMinimumCurlDownload = 1048576;
// Net progress reaches the UI at most once per interval.
constexpr uint32_t kProgressIntervalMs = 1000;

// ASCII-only case folding, so an uppercase expected MD5 such as "ABCD" matches the lowercase hex
// "abcd". Strings of different lengths fail at once.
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

}  // namespace

// The address is read on the download thread and written from the retry timer, so every access
// takes playerUrlLock_.
std::wstring DownloaderModel::getPlayerUrl() const {
    std::lock_guard<std::mutex> g(playerUrlLock_);
    return playerUrl_;
}

void DownloaderModel::setPlayerUrl(const std::wstring& url) {
    std::lock_guard<std::mutex> g(playerUrlLock_);
    playerUrl_ = url;
}

// With an address known, the download thread starts at once. Otherwise the retry timer calls this
// method again once an address exists or the waiting limit is reached.
void DownloaderModel::startDownloadPlayer() {
    if (!getPlayerUrl().empty()) {
        downloadThread.start(new utility::MemberFuncRunable<DownloaderModel>(this, &DownloaderModel::_threadDownloadPlayer));
        return;
    }
    NLOG(L"start downloader. bug getting player url");
    retryTimer.start(retryPeriodMs, [this] { onRetryTick(); });
}

// Once the tick proceeds, the address thread is stopped (waiting without limit) before the address
// is read again. The default address is filled in only if the address is still empty, and
// startDownloadPlayer then finds it set and starts the download thread.
void DownloaderModel::onRetryTick() {
    int tick = retryTicks_++;
    if (tick < kTicksBeforeDefaultUrl && getPlayerUrl().empty()) return;
    urlThread.stop(platform::kWaitForever);
    if (getPlayerUrl().empty()) {
        setPlayerUrl(ConfigImp::instance()->getInstallerUrl());
        sendEvent(L"download_defaultUrl", openId);
    }
    startDownloadPlayer();
    retryTimer.stop();
}

// Runs on the download thread. The model's own downloader is tried first, then vxcurl, and either
// result is then verified. The outcome is posted to the UI thread and sent as an event labelled
// with openId and the rounded seconds.
void DownloaderModel::_threadDownloadPlayer() {
    NLOG(L"download player");
    if (!utility::ufile::exists(installPath)) utility::ufile::makeDir(installPath);
    lastProgressTick = 0;
    std::wstring target = ConfigImp::instance()->getInstallerPath(installPath);
    uint32_t start = platform::tickCount();

    bool success = _downloadByNet(target);
    if (!success) {
        NLOG(L"download by vxcurl");
        const utility::UiPoster& poster = uiPoster;
        // The vxcurl progress callback does no UI work itself: it posts each percent to the UI
        // thread.
        bool done = VxCurlDownloader::downloadFile(target, utility::wideToAnsi(getPlayerUrl()), [this, &poster](int percent) {
            poster.post([this, percent] {
                if (onCurlProgress) onCurlProgress(percent);
            });
        });
        uint64_t size = 0;
        success = done && utility::ufile::getFileSize(target, size) && size >= kMinimumCurlDownload;
        // A partial or refused transfer must not stay under the installer's name.
        if (!success && utility::ufile::exists(target)) utility::ufile::removeFile(target);
    }
    if (success) success = verifyInstaller(target);

    // Seconds, rounded up to a multiple of 30: 31000 ms gives 31 s, and (31+29)/30*30 = 60, while
    // anything under one second gives 0.
    uint32_t elapsed = ((platform::tickCount() - start) / 1000 + 29) / 30 * 30;
    std::wstring label = openId + L"_" + std::to_wstring(elapsed);
    if (success) {
        uiPoster.post([this] {
            if (onDownloadSucceeded) onDownloadSucceeded();
        });
        sendEvent(L"download_Success", label);
    } else {
        uiPoster.post([this] {
            if (onDownloadFailed) onDownloadFailed();
        });
        sendEvent(L"download_Error", label);
    }
    NLOG(L"download finished, success = %d, elapse = %d", success ? 1 : 0, elapsed);
}

// An empty playerMd5 skips the checksum. In every case, execute permission is then added for
// owner, group and others, and a failure to set it fails the download.
bool DownloaderModel::verifyInstaller(const std::wstring& target) {
    if (!playerMd5.empty()) {
        std::string actual = utility::md5HexOfFile(target);
        if (!sameIgnoringCase(actual, playerMd5)) {
            // A damaged or substituted installer must never run.
            NLOG(L"installer md5 mismatch: expected %s, got %s", utility::utf8ToWide(playerMd5), utility::utf8ToWide(actual));
            utility::ufile::removeFile(target);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::permissions(utility::ufile::toNative(target),
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, ec);
    if (ec) {
        NLOG(L"installer cannot be made executable, error = %d", ec.value());
        return false;
    }
    return true;
}

// The download writes to target.tmp and gets one retry. Only a completed download is moved over
// the target, replacing an existing file, with copying allowed where a move is not possible.
bool DownloaderModel::_downloadByNet(const std::wstring& target) {
    lastProgressTick = 0;
    std::wstring url = getPlayerUrl();
    NLOG(L"start download player playerurl is %s", url);
    std::wstring temp = target + L".tmp";
    if (utility::ufile::exists(temp)) utility::ufile::removeFile(temp);

    bool ok = installerDownloader.downloadToFile(url, temp, this);
    if (!ok) {
        installerDownloader.stop();
        installerDownloader.resetStop();  // a stopped downloader would refuse the retry's first piece
        ok = installerDownloader.downloadToFile(url, temp, this);
    }
    if (!ok) {
        NLOG(L"download file error file = %s", target);
        return false;
    }
    utility::ufile::moveFile(temp, target, utility::ufile::kMoveReplaceExisting | utility::ufile::kMoveCopyAllowed);
    NLOG(L"download file success file = %s", target);
    return true;
}

// Progress callback of installerDownloader, which receives this as its listener. It always returns
// true. The first call (lastProgressTick 0) always passes the throttle.
bool DownloaderModel::onDownloadProgress(const char*, unsigned, uint64_t received, uint64_t total) {
    uint32_t now = platform::tickCount();
    if (lastProgressTick != 0 && now < lastProgressTick + kProgressIntervalMs) return true;
    lastProgressTick = now;
    // An unknown total (UINT64_MAX) is taken as 300000000 bytes, or received+1024 beyond that, so
    // the percent stays below 100: 150000000 bytes received shows 50. A zero total becomes 1, so
    // no division by zero occurs.
    if (total == UINT64_MAX) total = received < 300000000u ? 300000000u : received + 1024u;
    if (total == 0) total = 1;
    uiPoster.post([this, received, total] {
        progressPercent = int32_t(double(received) / double(total) * 100.0);
        if (onNetProgress) onNetProgress(progressPercent, int(received), int(total));
    });
    return true;
}
