// The emulator installer download as the model sees it: waiting for the address, starting the download job,
// and its events.
#include "common/log.h"
#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "platform/main_loop.h"

namespace {
constexpr int kTicksBeforeDefaultUrl = 7;
}  // namespace

void DownloaderModel::startDownloadPlayer() {
    NIMBARO_ASSERT_UI_THREAD();
    if (isStopping()) return;
    if (!playerUrl_.empty()) {
        // The download runs once per process: a busy or finished worker takes no second job.
        std::shared_ptr<InstallerDownloadJob> job = makeDownloadJob();
        if (job->start(downloadThread_)) {
            adopt(downloadJob_, std::move(job));
            downloadStarted_ = true;
        }
        return;
    }
    NLOG(L"start downloader. bug getting player url");
    retryTimer_.start(retryPeriodMs_, [this] { onRetryTick(); });
}

// The address and its MD5 reach the model together, in one event of the configuration job, so the timer
// sees no address or the complete one.
void DownloaderModel::onRetryTick() {
    int tick = retryTicks_++;
    if (tick < kTicksBeforeDefaultUrl && playerUrl_.empty()) return;
    if (playerUrl_.empty()) {
        playerUrl_ = ConfigImp::instance()->getInstallerUrl();
        sendEvent(L"download_defaultUrl", openId_);
    }
    startDownloadPlayer();
    retryTimer_.stop();
}

void DownloaderModel::onDownloadFinished(bool success) {
    if (success) {
        if (events_.onDownloadSucceeded) events_.onDownloadSucceeded();
    } else {
        if (events_.onDownloadFailed) events_.onDownloadFailed();
    }
}

void DownloaderModel::_threadDownloadPlayer() {
    NIMBARO_ASSERT_UI_THREAD();
    adopt(downloadJob_, makeDownloadJob()).run();
}

bool DownloaderModel::_downloadByNet(const std::wstring& target) {
    NIMBARO_ASSERT_UI_THREAD();
    return adopt(downloadJob_, makeDownloadJob())._downloadByNet(target);
}

bool DownloaderModel::onDownloadProgress(const char* bytes, unsigned count, uint64_t received, uint64_t total) {
    NIMBARO_ASSERT_UI_THREAD();
    // Through the last download job's throttle (one is made when there is none). Tests call this, never
    // while that job runs on downloadThread.
    if (!downloadJob_) adopt(downloadJob_, makeDownloadJob());
    return downloadJob_->onDownloadProgress(bytes, count, received, total);
}
