#pragma once
// The game-package step as both the window and the silent run use it: installGamePackages on a worker
// thread, with its progress brought to the UI thread. The job owns everything the worker touches (the
// downloader, the progress throttle, the poster), so an owner that goes while the worker still runs
// leaves nothing dangling: it cancels the job, and whatever the worker posts after that is dropped.
//
// Threads: run() and onDownloadProgress on the worker; cancel() and the events on the UI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/app_package_info.h"
#include "net/http_downloader.h"
#include "utility/ui_dispatcher.h"
#include "utility/worker_thread.h"

class GamePackageJob : public net::IHttpDownloadSink, public std::enable_shared_from_this<GamePackageJob> {
public:
    // Run on the UI thread, never after cancel().
    struct Events {
        // Before each record, 1-based.
        std::function<void(size_t index, size_t count, const std::wstring& gameName)> onPackage;
        std::function<void(uint64_t downloaded, uint64_t total)> onProgress;  // at most once a second
        std::function<void()> onInstalling;                                   // before the installations
        std::function<void(const std::wstring& lastPackage)> onFinished;      // not after a stop
    };

    explicit GamePackageJob(Events events) : events_(std::move(events)) {}

    // The whole step, on the worker thread.
    void run(const std::vector<AppPackageInfo>& apps, const std::wstring& installPath);
    // Starts run() on `worker`, which must outlive the step or stop it after cancel(). UI thread.
    bool start(utility::WorkerThread& worker, std::vector<AppPackageInfo> apps, std::wstring installPath);
    // Aborts the running transfer, ends the step early and drops every event not yet delivered. UI thread.
    void cancel();

    // A download's progress, on the worker: posted at most once a second, except that a piece completing
    // the announced length is always posted.
    bool onDownloadProgress(const char* bytes, unsigned count, uint64_t received, uint64_t total) override;

private:
    void post(std::function<void()> event);

    Events events_;
    net::CHttpDownloader downloader_;  // the worker's transfers; stopped by cancel()
    utility::UiPoster poster_;         // posts from the worker, cancelled on the UI thread
    uint32_t lastSinkTick_ = 0;  // worker only
    bool cancelled_ = false;     // UI thread only
};
