#pragma once
// The emulator installer's download on a worker: the platform client (a retry), libcurl, a whole download
// again when a resumed file fails its check, the spare mirror once; then the file's checks. Progress and
// the result reach the UI thread as events. The job owns everything the worker touches (its downloader,
// the progress throttle, its poster, its stop flag, its inputs), so the model that started it may go at
// any moment after cancel(): whatever the worker posts after that is dropped.
//
// Threads: run(), the download steps and onDownloadProgress on the worker (or on the caller's thread, see
// the model's forwards); start, cancel and the events on the UI thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/analytics_reporter.h"
#include "net/http_downloader.h"
#include "utility/ui_dispatcher.h"
#include "utility/worker_thread.h"

class InstallerDownloadJob : public net::IHttpDownloadSink, public std::enable_shared_from_this<InstallerDownloadJob> {
public:
    // Taken by value when the job is made on the UI thread; read-only afterwards.
    struct Inputs {
        std::wstring installPath;  // created when missing
        std::wstring target;       // the installer's final name; "<target>.part" holds what arrived
        std::wstring url;
        std::wstring urlSpare;  // "" for none
        std::string md5;        // each checked when not empty
        std::string sha256;
        std::wstring openId;                               // the result event's label
        std::shared_ptr<net::AnalyticsReporter> reporter;  // may be null
    };
    // Run on the UI thread, never after cancel().
    struct Events {
        // At most once a second; `total` is the announced length, or an assumed one past what arrived.
        std::function<void(uint64_t received, uint64_t total)> onProgress;
        std::function<void(int percent)> onCurlProgress;  // the libcurl fallback's percentage
        std::function<void(bool success)> onFinished;     // not after a stop
        std::function<void()> onDiskFull;  // instead of onFinished(false) when the disk filled up (if set)
    };

    InstallerDownloadJob(Inputs inputs, Events events) : in_(std::move(inputs)), events_(std::move(events)) {}

    // The whole download with its checks; the analytics event of the result, then onFinished.
    void run();
    // Starts run() on `worker`; false (nothing started) when the worker is busy. UI thread.
    bool start(utility::WorkerThread& worker);
    // Aborts the running transfer (libcurl's within about a second), ends the download early and drops
    // every event not yet delivered. UI thread.
    void cancel();

    // Both attempts of the platform client on the address into the partial file; only verifyInstaller
    // gives it the name `target`.
    bool _downloadByNet(const std::wstring& target);
    // A download's progress: posted at most once a second.
    bool onDownloadProgress(const char* bytes, unsigned count, uint64_t received, uint64_t total) override;

private:
    bool downloadByCurl(const std::wstring& target);
    // One more download of `url` with the platform client, beyond the usual attempts (spare mirror, a whole
    // download after a resumed one failed its check).
    bool downloadOnce(const std::wstring& url, const std::wstring& target);
    // The partial file becomes the installer; its resume record goes.
    bool promotePartial(const std::wstring& target);
    // The partial file's MD5 and SHA-256 must match the inputs; then it is made executable and becomes
    // `target`. A file that fails is removed with its resume record.
    bool verifyInstaller(const std::wstring& target);
    // True, logged, for a plain-http address when the inputs give no hash.
    bool refusedUnchecked(const std::wstring& url) const;
    void sendEvent(const std::wstring& name, const std::wstring& label) const;
    void post(std::function<void()> event);
    bool cancelled() const { return cancelled_.load(); }
    bool diskFull() const { return downloader_.diskFull(); }

    const Inputs in_;
    const Events events_;
    net::CHttpDownloader downloader_;  // the worker's transfers; stopped by cancel()
    utility::UiPoster poster_;
    // Set by cancel() on the UI thread before the downloader is stopped; read on both threads (it also
    // stops libcurl's transfers).
    std::atomic<bool> cancelled_{false};
    // Worker only.
    uint32_t lastProgressTick_ = 0;     // the progress throttle
    bool lastTransferResumed_ = false;  // the transfer that brought the file continued a partial one
};
