#pragma once
// The emulator's installation on a worker: stop its running programs, run the downloaded installer silently
// and classify its end, then apply the campaign's extras (launch images, shortcut icon, data.ini,
// autostart, launcher). The end reaches the UI thread as an event. The job owns everything the worker
// touches (its downloader, its poster, its stop flag, its inputs), so the model that started it may go at
// any moment after cancel(): whatever the worker posts after that is dropped. The emulator's installer
// itself is never cut short.
//
// Threads: run() and runInstaller on the worker (or on the caller's thread, see the model's forwards);
// start, cancel and the events on the UI thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/analytics_reporter.h"
#include "net/http_downloader.h"
#include "utility/ui_dispatcher.h"
#include "utility/worker_thread.h"

// What the open-id document says about the installation besides its game packages.
struct CampaignSettings {
    std::wstring launchImageH;  // addresses of the launch pictures
    std::wstring launchImageV;
    std::wstring title;
    bool adShow = true;
    std::wstring runApp;
    bool runAppStore = true;
    std::wstring qqLink;
    std::wstring shortcutName;
    std::wstring shortcutUrl;  // the shortcut's icon
    bool cleanModel = false;
    std::wstring heapSize;
    int32_t useRoot = -1;  // -1 unset, else 1 or 0
};

// Writes the campaign's emulator settings into data.ini, keeping what the emulator's installer wrote there,
// and removes the news autostart entry when the campaign turns ads off or cleans the model.
void writeEmulatorSettings(const CampaignSettings& campaign, const std::wstring& settingsFile);

class InstallationJob : public std::enable_shared_from_this<InstallationJob> {
public:
    // Taken by value when the job is made on the UI thread; read-only afterwards.
    struct Inputs {
        std::wstring installPath;
        std::wstring installer;   // the downloaded installer
        std::wstring parameters;  // its command line
        std::string md5;          // the download's hashes, checked again on the file that runs
        std::string sha256;
        bool sha256Required = false;      // no installer runs without `sha256`
        std::wstring openId;              // the events' label
        uint32_t installWaitMs = 180000;  // how long the installer may run before it counts as "errWaitTimeout"
        CampaignSettings campaign;
        std::wstring shortcutIcon;  // where the shortcut's icon goes, "" when its name is not a safe file name
        std::shared_ptr<net::AnalyticsReporter> reporter;  // may be null
    };
    // Run on the UI thread, never after cancel().
    struct Events {
        std::function<void(bool started)> onFinished;  // not after a stop
    };

    InstallationJob(Inputs inputs, Events events) : in_(std::move(inputs)), events_(std::move(events)) {}

    // The whole installation step.
    void run();
    // Starts run() on `worker`; false (nothing started) when the worker is busy. UI thread.
    bool start(utility::WorkerThread& worker);
    // Stops waiting for the installer, aborts the running transfer and drops every event not yet delivered.
    // UI thread.
    void cancel();

    // True when the installer process was created, however the wait ended. It is checked (see
    // platform::ProgramFile and the inputs' hashes) and started from one open descriptor.
    bool runInstaller(const std::wstring& installer, const std::wstring& parameters);

private:
    // Up to three attempts; a file that cannot be fetched is skipped.
    void downloadExtra(const std::wstring& url, const std::wstring& file);
    void sendEvent(const std::wstring& name, const std::wstring& label) const;
    void post(std::function<void()> event);
    bool cancelled() const { return cancelled_.load(); }

    const Inputs in_;
    const Events events_;
    net::CHttpDownloader downloader_;  // the extras; stopped by cancel()
    utility::UiPoster poster_;
    // Set by cancel() on the UI thread; read on both threads.
    std::atomic<bool> cancelled_{false};
};
