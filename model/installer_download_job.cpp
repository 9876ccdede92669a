#include "model/installer_download_job.h"

#include <filesystem>

#include "common/log.h"
#include "net/http_resume.h"
#include "net/vx_curl_downloader.h"
#include "platform/main_loop.h"
#include "platform/system.h"
#include "platform/trusted_folder.h"
#include "utility/md5.h"
#include "utility/sha256.h"
#include "utility/strings.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

// Support people search the log by the model's step names: the job's records keep them.
#define STEP_LOG(step, ...) ::common::log("DownloaderModel::" step, __LINE__, __VA_ARGS__)

namespace {

constexpr uint64_t kMinimumCurlDownload = 1048576;
constexpr uint32_t kProgressIntervalMs = 1000;

// Beside the installer, so the next start of the installer finds it.
std::wstring partialPathOf(const std::wstring& target) { return target + L".part"; }

}  // namespace

void InstallerDownloadJob::run() {
    STEP_LOG("_threadDownloadPlayer", L"download player");
    // Made here, one folder at a time, each checked: a folder another user made or can change would let
    // them point the download elsewhere or swap the installer before it runs.
    std::string refusal;
    int error = 0;
    int folder = platform::openTrustedFolder(utility::wideToUtf8(in_.installPath), &refusal, &error);
    bool folderUsable = folder >= 0;
    if (folder >= 0) platform::closeFolder(folder);
    if (!refusal.empty())
        STEP_LOG("_threadDownloadPlayer", L"install folder %s refused: %s", in_.installPath,
                 utility::utf8ToWide(refusal));
    else if (!folderUsable)
        STEP_LOG("_threadDownloadPlayer", L"install folder %s cannot be made, errno %d", in_.installPath, error);
    lastProgressTick_ = 0;
    const std::wstring& target = in_.target;
    uint32_t start = platform::tickCount();

    bool success = false;
    // Nothing vouches for an installer that came over plain http without a hash: it must not run.
    if (folderUsable && !refusedUnchecked(in_.url)) {
        success = _downloadByNet(target);
        if (!success && !cancelled() && !diskFull()) success = downloadByCurl(target);
        if (success) {
            success = verifyInstaller(target);
            // The saved part may have come from a server that changed the file under the same tag.
            if (!success && lastTransferResumed_ && !cancelled()) {
                STEP_LOG("_threadDownloadPlayer",
                         L"the resumed installer failed its check: downloading it whole once more");
                net::PartialDownload::discard(partialPathOf(target));
                success = downloadOnce(in_.url, target) && verifyInstaller(target);
            }
        }
    }
    if (folderUsable && !success && !cancelled() && !diskFull() && !in_.urlSpare.empty() &&
        !refusedUnchecked(in_.urlSpare)) {
        STEP_LOG("_threadDownloadPlayer", L"download from the spare mirror %s", in_.urlSpare);
        success = downloadOnce(in_.urlSpare, target) && verifyInstaller(target);
        STEP_LOG("_threadDownloadPlayer", L"spare mirror download finished, success = %d", success ? 1 : 0);
    }
    if (cancelled()) {
        STEP_LOG("_threadDownloadPlayer", L"download stopped, success = %d", success ? 1 : 0);
        return;
    }

    uint32_t elapsed = ((platform::tickCount() - start) / 1000 + 29) / 30 * 30;
    std::wstring label = in_.openId + L"_" + std::to_wstring(elapsed);
    // The event is queued before the window hears of the result: an exit that follows at once still sends it.
    sendEvent(success ? L"download_Success" : L"download_Error", label);
    bool full = !success && diskFull();
    // Said at once and plainly: retrying would only fill the disk again.
    if (full) STEP_LOG("_threadDownloadPlayer", L"not enough disk space: download stopped without retrying");
    post([this, success, full] {
        if (full && events_.onDiskFull)
            events_.onDiskFull();
        else if (events_.onFinished)
            events_.onFinished(success);
    });
    STEP_LOG("_threadDownloadPlayer", L"download finished, success = %d, elapse = %d", success ? 1 : 0, elapsed);
}

bool InstallerDownloadJob::start(utility::WorkerThread& worker) {
    NIMBARO_ASSERT_UI_THREAD();
    utility::Runable* task = utility::makeRunable([job = shared_from_this()] { job->run(); });
    if (worker.start(task)) return true;
    task->release();
    return false;
}

void InstallerDownloadJob::cancel() {
    NIMBARO_ASSERT_UI_THREAD();
    // First: a worker that cleared the downloader's stop for its retry checks this flag after it.
    cancelled_ = true;
    poster_.cancelAll();
    downloader_.stop();
}

bool InstallerDownloadJob::refusedUnchecked(const std::wstring& url) const {
    static const std::wstring plain = L"http://";
    if (url.size() < plain.size() || !in_.md5.empty() || !in_.sha256.empty()) return false;
    if (!utility::equalsNoCase(std::wstring_view(url).substr(0, plain.size()), plain)) return false;
    STEP_LOG("refusedUnchecked", L"installer address is plain http and the configuration gives no md5: refused %s",
             url);
    return true;
}

bool InstallerDownloadJob::downloadByCurl(const std::wstring& target) {
    STEP_LOG("downloadByCurl", L"download by vxcurl");
    // Into the partial file as well: a broken transfer never leaves a half installer under its own name,
    // and the next attempt or start continues it.
    std::wstring partial = partialPathOf(target);
    bool done = VxCurlDownloader::resumeFile(
        partial, utility::wideToAnsi(in_.url),
        [this](int percent) {
            post([this, percent] {
                if (events_.onCurlProgress) events_.onCurlProgress(percent);
            });
        },
        &cancelled_, &lastTransferResumed_);
    if (!done) return false;
    uint64_t size = 0;
    if (!utility::ufile::getFileSize(partial, size) || size < kMinimumCurlDownload) {
        // Complete but too small to be an installer: nothing to continue.
        net::PartialDownload::discard(partial);
        return false;
    }
    return true;
}

bool InstallerDownloadJob::downloadOnce(const std::wstring& url, const std::wstring& target) {
    lastProgressTick_ = 0;
    if (cancelled()) return false;
    std::wstring partial = partialPathOf(target);
    if (!downloader_.resumeToFile(url, partial, this, &lastTransferResumed_)) {
        STEP_LOG("downloadOnce", L"extra download failed file = %s", target);
        return false;
    }
    return true;
}

bool InstallerDownloadJob::promotePartial(const std::wstring& target) {
    std::wstring partial = partialPathOf(target);
    if (!utility::ufile::moveFile(partial, target,
                                  utility::ufile::kMoveReplaceExisting | utility::ufile::kMoveCopyAllowed))
        return false;
    utility::ufile::removeFile(net::PartialDownload::metaPath(partial));
    return true;
}

bool InstallerDownloadJob::verifyInstaller(const std::wstring& target) {
    // Checked under its partial name: a stop or a crash during the check never leaves an unchecked file
    // under the name that is run.
    std::wstring partial = partialPathOf(target);
    auto refuse = [&](const wchar_t* kind, const std::string& expected, const std::string& actual) {
        // A damaged or substituted installer must never run.
        STEP_LOG("verifyInstaller", L"installer %s mismatch: expected %s, got %s", kind, utility::utf8ToWide(expected),
                 utility::utf8ToWide(actual));
        net::PartialDownload::discard(partial);
        // Nor does an older file under the final name stay to be run in its place.
        utility::ufile::removeFile(target);
        return false;
    };
    if (!in_.md5.empty()) {
        std::string actual = utility::md5HexOfFile(partial);
        if (!utility::equalsNoCase(actual, in_.md5)) return refuse(L"md5", in_.md5, actual);
    }
    if (!in_.sha256.empty()) {
        std::string actual = utility::sha256HexOfFile(partial);
        if (!utility::equalsNoCase(actual, in_.sha256)) return refuse(L"sha256", in_.sha256, actual);
    }
    std::error_code ec;
    std::filesystem::permissions(
        utility::ufile::toNative(partial),
        std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add, ec);
    if (ec) {
        STEP_LOG("verifyInstaller", L"installer cannot be made executable, error = %d", ec.value());
        return false;
    }
    if (!promotePartial(target)) {
        STEP_LOG("verifyInstaller", L"the checked installer cannot be moved to %s", target);
        return false;
    }
    return true;
}

bool InstallerDownloadJob::_downloadByNet(const std::wstring& target) {
    lastProgressTick_ = 0;
    const std::wstring& url = in_.url;
    STEP_LOG("_downloadByNet", L"start download player playerurl is %s", url);
    // What a cut-off attempt (of this run or an earlier start) left is continued, not deleted.
    std::wstring partial = partialPathOf(target);

    bool ok = downloader_.resumeToFile(url, partial, this, &lastTransferResumed_);
    if (!ok && !cancelled() && !downloader_.diskFull()) {
        downloader_.stop();
        // cancel() raises the job's flag before the downloader's: if the reset below undid a stop, the check
        // after it sees the job's flag; a stop after the check sets the downloader's flag again.
        downloader_.resetStop();
        if (!cancelled()) ok = downloader_.resumeToFile(url, partial, this, &lastTransferResumed_);
    }
    if (!ok) {
        STEP_LOG("_downloadByNet", L"download file error file = %s", target);
        return false;
    }
    STEP_LOG("_downloadByNet", L"download file success file = %s", target);
    return true;
}

bool InstallerDownloadJob::onDownloadProgress(const char*, unsigned, uint64_t received, uint64_t total) {
    uint32_t now = platform::tickCount();
    if (lastProgressTick_ != 0 && now < lastProgressTick_ + kProgressIntervalMs) return true;
    lastProgressTick_ = now;
    if (total == UINT64_MAX) total = received < 300000000u ? 300000000u : received + 1024u;
    if (total == 0) total = 1;
    post([this, received, total] {
        if (events_.onProgress) events_.onProgress(received, total);
    });
    return true;
}

void InstallerDownloadJob::sendEvent(const std::wstring& name, const std::wstring& label) const {
    if (in_.reporter) in_.reporter->sendEvent(L"ui", name, label);
}

void InstallerDownloadJob::post(std::function<void()> event) {
    // The task keeps the job alive until it has run or been dropped on the UI thread.
    poster_.post([self = shared_from_this(), event = std::move(event)] {
        if (!self->cancelled()) event();
    });
}
