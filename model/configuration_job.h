#pragma once
// The remote configuration fetch on a worker: the variant document (where the emulator installer is),
// then, unless the command line brought game packages, the open-id document. Each document is read on the
// worker and handed to the UI thread as a value. The job owns everything the worker touches (its
// downloader, its poster, its stop flag, its inputs), so the model that started it may go at any moment
// after cancel(): whatever the worker posts after that is dropped.
//
// Threads: run() on the worker (or on the caller's thread, see the model's _threadGetPlayerUrl); start,
// cancel and the events on the UI thread.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/remote_documents.h"
#include "net/analytics_reporter.h"
#include "net/http_downloader.h"
#include "utility/ui_dispatcher.h"
#include "utility/worker_thread.h"

class ConfigurationJob : public std::enable_shared_from_this<ConfigurationJob> {
public:
    // Taken by value when the job is made on the UI thread; read-only afterwards.
    struct Inputs {
        int variant = 4;          // picks the variant document's member
        std::wstring variantUrl;  // the variant document
        std::wstring openId;
        std::wstring openIdUrl;            // the open-id document
        std::wstring packageName;          // for the log only
        bool commandLinePackages = false;  // the command line named a game package: no open-id document
        // Each document must come with a signature by one of `trustKeys` ("<address>.sig"); a document
        // refused for it counts as not fetched.
        bool signaturesRequired = false;
        std::vector<std::string> trustKeys;
        std::shared_ptr<net::AnalyticsReporter> reporter;  // may be null
    };
    // Run on the UI thread in this order, never after cancel().
    struct Events {
        std::function<void(const VariantDocument&)> onVariant;  // also for a document that failed
        std::function<void(const OpenIdDocument&)> onOpenId;    // only when the document was asked for
        std::function<void()> onComplete;
    };

    ConfigurationJob(Inputs inputs, Events events) : in_(std::move(inputs)), events_(std::move(events)) {}

    // The whole fetch, on the worker.
    void run();
    // Starts run() on `worker`; false (nothing started) when the worker is busy. UI thread.
    bool start(utility::WorkerThread& worker);
    // Aborts the running transfer, ends the fetch early and drops every event not yet delivered. UI thread.
    void cancel();

    // The open-id document (game packages and campaign settings), when the open-id is not the default one.
    void _getPackageByOpenID();

private:
    enum class Client { Platform, Curl };
    // True when signatures are not required, or when the document's signature, fetched with `client`, is
    // valid and the document fresh (and, for the variant document, gives the installer's sha256). A refusal
    // is logged with its reason.
    bool accepted(const std::string& bytes, const std::wstring& url, Client client, bool variantDocument);
    void sendEvent(const std::wstring& name, const std::wstring& label) const;
    void post(std::function<void()> event);
    bool cancelled() const { return cancelled_.load(); }

    const Inputs in_;
    const Events events_;
    net::CHttpDownloader downloader_;  // the worker's transfers; stopped by cancel()
    utility::UiPoster poster_;
    // Set by cancel() on the UI thread before the downloader is stopped; read on both threads (it also
    // stops libcurl's transfers).
    std::atomic<bool> cancelled_{false};
};
