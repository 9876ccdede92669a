/*
 * Runs the game-package step on a worker thread and relays its progress to the UI thread. start()
 * gives the worker a task that holds a shared pointer to the job. post() queues each event on
 * poster_ with another strong reference and drops it if cancel() has set cancelled_ by then.
 * cancel() also stops the downloader, which installGamePackages checks between its steps.
 */
#include "model/game_package_job.h"

#include "model/game_packages.h"
#include "platform/main_loop.h"
#include "platform/system.h"

void GamePackageJob::run(const std::vector<AppPackageInfo>& apps, const std::wstring& installPath) {
    GamePackageProgress progress;
    progress.onPackage = [this](size_t index, size_t count, const std::wstring& gameName) {
        post([this, index, count, gameName] {
            if (events_.onPackage) events_.onPackage(index, count, gameName);
        });
    };
    progress.onInstalling = [this] {
        post([this] {
            if (events_.onInstalling) events_.onInstalling();
        });
    };
    progress.downloadSink = this;
    std::wstring last = installGamePackages(apps, installPath, progress, downloader_);
    // A stopped step posts no onFinished, so the UI sees only the events already delivered.
    if (downloader_.isStopRequested()) return;
    post([this, last] {
        if (events_.onFinished) events_.onFinished(last);
    });
}

bool GamePackageJob::start(utility::WorkerThread& worker, std::vector<AppPackageInfo> apps, std::wstring installPath) {
    NIMBARO_ASSERT_UI_THREAD();
    utility::Runable* task =
        utility::makeRunable([job = shared_from_this(), apps = std::move(apps), installPath = std::move(installPath)] {
            job->run(apps, installPath);
        });
    // When the worker does not take the task, the task is released here and the caller gets false.
    if (worker.start(task)) return true;
    task->release();
    return false;
}

void GamePackageJob::cancel() {
    NIMBARO_ASSERT_UI_THREAD();
    cancelled_ = true;
    poster_.cancelAll();
    downloader_.stop();
}

bool GamePackageJob::onDownloadProgress(const char*, unsigned, uint64_t received, uint64_t total) {
    uint32_t now = platform::tickCount();
    // For example, if the last post was at tick 5000, a piece at tick 5400 is skipped unless
    // received has reached total; from tick 6000 on, pieces are posted again.
    if (now < lastSinkTick_ + 1000 && received < total) return true;
    lastSinkTick_ = now;
    post([this, received, total] {
        if (events_.onProgress) events_.onProgress(received, total);
    });
    return true;
}

void GamePackageJob::post(std::function<void()> event) {
    // The task keeps the job alive until it has run or been dropped on the UI thread.
    poster_.post([self = shared_from_this(), event = std::move(event)] {
        if (!self->cancelled_) event();
    });
}
