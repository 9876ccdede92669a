#pragma once
// The installer's single model: what it has learnt (variant, market, language, open-id, install folder,
// installer address, game packages, campaign settings) and the start of its three long operations, each a
// job on a worker of its own: the configuration fetch (ConfigurationJob on urlThread), the installer
// download (InstallerDownloadJob on downloadThread) and the installation (InstallationJob on
// installThread). Results reach the main window through the events, always on the UI thread.
//
// Threads: the model lives on the UI thread; every field below is read and written there only (the jobs
// share the analytics reporter, which is made for any thread). A job gets by value what it needs when it
// starts and never reads the model; it hands what it learns back as events, which the model applies on the
// UI thread. stop() cancels the jobs (their late events are dropped) and ends every worker before it
// returns.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/app_package_info.h"
#include "model/configuration_job.h"
#include "model/installation_job.h"
#include "model/installer_download_job.h"
#include "model/remote_documents.h"
#include "net/analytics_reporter.h"
#include "utility/strings.h"
#include "utility/ui_dispatcher.h"
#include "utility/worker_thread.h"

class DownloaderModel {
public:
    static DownloaderModel* instance();
    // Stops and destroys the process-wide model (exit path).
    static void destroyInstance();

    // The main window's callbacks, run on the UI thread. Initialised, so that designated initialisers may
    // leave any of them out.
    struct Events {
        std::function<void(int percent, int downloaded, int total)> onNetProgress{};
        std::function<void(int percent)> onCurlProgress{};
        std::function<void()> onDownloadFailed{};
        std::function<void()> onDownloadDiskFull{};  // the download failed on a full disk; else onDownloadFailed
        std::function<void()> onDownloadSucceeded{};
        std::function<void(bool started)> onInstallFinished{};
    };
    void setEvents(Events events) { events_ = std::move(events); }
    const Events& events() const { return events_; }

    // True when another instance already runs (it has been asked to show its window).
    bool popupExistPwnd();
    // Reads the executable's file name and the command line, chooses variant, market and language.
    // UI thread, once. `commandLine` may be null.
    void init(const wchar_t* commandLine);
    // Same, with the executable's file name given (tests).
    void initWithFileName(const std::wstring& fileName, const wchar_t* commandLine);
    // Timers, jobs, analytics: everything stops, every job's late events are dropped, and every worker has
    // ended when it returns (a running transfer within about a second). Nothing is retried or started after
    // it. Queued analytics events are still sent when the model is destroyed. UI thread.
    void stop();
    // Set at the start of stop().
    bool isStopping() const { return stopping_; }

    std::wstring getOpenId() const { return openId_; }
    void setOpenId(const std::wstring& openId) { openId_ = openId; }
    std::wstring getInstallPath() const { return installPath_; }
    void setInstallPath(const std::wstring& path) { installPath_ = path; }
    std::wstring getLocale() const { return locale_; }
    std::wstring getLanguageCode() const { return languageCode_; }
    void setLocale(const std::wstring& newLocale);
    // The file name's package and Google id.
    const std::wstring& packageName() const { return packageName_; }
    void setPackageName(const std::wstring& name) { packageName_ = name; }
    const std::wstring& googleId() const { return googleId_; }
    void setGoogleId(const std::wstring& id) { googleId_ = id; }
    // The game packages: the command line's, then the open-id document's.
    const std::vector<AppPackageInfo>& apps() const { return apps_; }
    void setApps(std::vector<AppPackageInfo> apps) { apps_ = std::move(apps); }
    // What the open-id document says about the installation.
    const CampaignSettings& campaign() const { return campaign_; }
    void setCampaign(CampaignSettings campaign) { campaign_ = std::move(campaign); }

    void sendEvent(const std::wstring& name, const std::wstring& label);
    void sendEventNow(const std::wstring& name, const std::wstring& label);
    // The user's choice: no analytics event is sent from now on. Logs `reason` once.
    void optOutOfAnalytics(const std::wstring& reason);

    // Remote configuration: runs a configuration job on the calling thread (the model's own fetch runs one
    // on urlThread); its documents are applied when the UI thread has run what it posted. UI thread.
    void _threadGetPlayerUrl();
    // Only the open-id document's part of it, on the calling thread.
    void _getPackageByOpenID();
    // Read one document into the model, on the UI thread; the variant document's result tells whether its
    // root was an object.
    bool applyVariantDocument(const std::string& bytes);
    void applyOpenIdDocument(const std::string& bytes);
    // Both documents were applied (or failed), or no fetch was started.
    bool configurationComplete() const { return configurationComplete_; }

    // The installer's address: the variant document's, or the default one once the retry timer gave up
    // waiting. The download job gets a copy when it starts.
    std::wstring getPlayerUrl() const { return playerUrl_; }
    void setPlayerUrl(const std::wstring& url) { playerUrl_ = url; }
    // The rest of the variant document: the file's checks (each applies when not empty), its spare mirror.
    const std::wstring& playerVersion() const { return playerVersion_; }
    const std::string& playerMd5() const { return playerMd5_; }
    void setPlayerMd5(const std::string& md5) { playerMd5_ = md5; }
    void setPlayerSha256(const std::string& sha256) { playerSha256_ = sha256; }
    void setPlayerUrlSpare(const std::wstring& url) { playerUrlSpare_ = url; }

    // Installer download: starts the job on downloadThread once the address is known (at once, or from the
    // retry timer). Once per process. UI thread.
    void startDownloadPlayer();
    // The download job's steps run on the calling thread, for tests; never while downloadThread runs one.
    void _threadDownloadPlayer();
    bool _downloadByNet(const std::wstring& target);
    bool onDownloadProgress(const char* bytes, unsigned count, uint64_t received, uint64_t total);
    // Starts the installation job on installThread once the configuration is complete (at once, or when it
    // completes). Once per process. UI thread.
    void startInstallPlayer();
    // The installation step run on the calling thread, for tests; never while installThread runs one.
    void _threadInsPlayer();
    // True when the installer process was created, however the wait ended. On the calling thread.
    bool runInstaller(const std::wstring& installer, const std::wstring& parameters);
    std::wstring installerParameters() const;
    void writeEmulatorSettings(const std::wstring& settingsFile);
    // The shortcut icon in the data folder, or "" when the shortcut name is not a safe file name.
    std::wstring shortcutIconFile() const;
    // How long the installer may run before it counts as "errWaitTimeout" (tests shorten it).
    void setInstallWaitMs(uint32_t ms) { installWaitMs_ = ms; }
    // Whether a worker was started and not yet stopped.
    bool downloadThreadStarted() const { return downloadThread_.isAttached(); }
    bool installThreadStarted() const { return installThread_.isAttached(); }

    // Starting the emulator without elevation; true when it was started.
    bool runPlayer(const std::wstring& parameters);
    bool runPlayerWithPackage();
    // Default install folder: the registry's record of an installation, else the best install root.
    void _calcInstallPath();
    // Reads one language bundle (the whole XML text) into the strings; a later id replaces an earlier one
    // and nothing is ever removed. False when the text is not a well-formed document.
    bool loadLanguage(const std::wstring& text);
    // The user picked `locale`: model and market follow it, then the market's bundle is read from the skin
    // and loaded, up to kLanguageBundleAttempts times. False when every attempt failed. UI thread.
    bool loadLanguageBundle(const std::wstring& locale);
    const std::map<std::wstring, std::wstring>& strings() const { return strings_; }
    void setStrings(std::map<std::wstring, std::wstring> strings) { strings_ = std::move(strings); }
    // Reads a file of the skin (the language bundles live there); the window hands it over, since the
    // model knows nothing of the toolkit. Without one, no bundle can be read.
    using ResourceReader = std::function<std::vector<uint8_t>(const std::wstring& path)>;
    void setResourceReader(ResourceReader reader) { resourceReader_ = std::move(reader); }
    static constexpr int kLanguageBundleAttempts = 3;

    // Whether init starts the configuration fetch (tests of the parsing alone turn it off).
    void setStartConfigurationFetch(bool start) { startConfigurationFetch_ = start; }
    // With the fetch wanted, init leaves its start to fetchConfiguration() and the configuration counts as
    // pending until then (an install asked for meanwhile waits for it).
    void setDeferConfigurationFetch(bool defer) { deferConfigurationFetch_ = defer; }
    // Starts the deferred configuration fetch; nothing when it started already, was never wanted or the
    // model is stopping. UI thread.
    void fetchConfiguration();
    // Period of the timer that waits for the installer's address (tests shorten it).
    void setRetryPeriodMs(unsigned ms) { retryPeriodMs_ = ms; }
    // Runs of the retry timer so far.
    int retryTicks() const { return retryTicks_; }

    DownloaderModel();
    ~DownloaderModel();
    DownloaderModel(const DownloaderModel&) = delete;
    DownloaderModel& operator=(const DownloaderModel&) = delete;

private:
    void parseFileName(const std::wstring& fileName);
    void parseCommandLine(const wchar_t* commandLine);
    void onRetryTick();
    void applyVariant(const VariantDocument& doc);
    void applyOpenId(const OpenIdDocument& doc);
    void onConfigurationComplete();
    void onDownloadFinished(bool success);
    // Jobs made from what the model knows now, their events bound to it.
    std::shared_ptr<ConfigurationJob> makeConfigurationJob();
    std::shared_ptr<InstallerDownloadJob> makeDownloadJob();
    std::shared_ptr<InstallationJob> makeInstallationJob();
    // `job` takes `slot`: the job it replaces is cancelled, and a job made after stop() is cancelled at once.
    template <typename Job>
    Job& adopt(std::shared_ptr<Job>& slot, std::shared_ptr<Job> job);

    // All UI thread.
    Events events_;
    bool stopping_ = false;
    ResourceReader resourceReader_;
    bool startConfigurationFetch_ = true;
    bool deferConfigurationFetch_ = false;
    bool configurationComplete_ = true;
    bool configurationFetchPending_ = false;
    bool installWanted_ = false;
    bool downloadStarted_ = false;
    unsigned retryPeriodMs_ = 1000;
    uint32_t installWaitMs_ = 180000;
    int retryTicks_ = 0;

    int instanceMutex_ = -1;
    std::wstring installPath_;
    std::wstring openId_ = L"100";
    std::wstring packageName_;
    std::wstring languageCode_;
    std::wstring locale_;
    std::wstring googleId_;
    std::wstring playerUrl_;
    std::wstring playerVersion_;
    std::string playerMd5_;
    std::string playerSha256_;     // checked too when the variant document gives it
    std::wstring playerUrlSpare_;  // the variant document's spare mirror, or ""
    std::map<std::wstring, std::wstring> strings_;
    std::vector<AppPackageInfo> apps_;
    CampaignSettings campaign_;
    // Shared with the jobs, which send their events from their workers (the reporter is thread-safe).
    std::shared_ptr<net::AnalyticsReporter> reporter_;

    utility::UiTimer retryTimer_;
    // The spare thread and timer are reserved slots: never started today, but stopped at exit like the others,
    // so a step that needs one more worker or timer gets one the teardown already covers.
    utility::UiTimer spareTimer_;
    utility::WorkerThread urlThread_;
    utility::WorkerThread spareThread_;
    utility::WorkerThread downloadThread_;
    utility::WorkerThread installThread_;
    // The last job of each kind, kept to be cancelled by stop().
    std::shared_ptr<ConfigurationJob> configJob_;
    std::shared_ptr<InstallerDownloadJob> downloadJob_;
    std::shared_ptr<InstallationJob> installJob_;
};

template <typename Job>
Job& DownloaderModel::adopt(std::shared_ptr<Job>& slot, std::shared_ptr<Job> job) {
    if (slot) slot->cancel();
    slot = std::move(job);
    if (isStopping()) slot->cancel();
    return *slot;
}

// "key=value" pairs of the command line, "|"-separated, keys trimmed and lower-cased.
utility::StringMap parseCommandLineKeys(const wchar_t* commandLine);
// "silent=1": the whole installation without a window.
bool isSilentCommandLine(const wchar_t* commandLine);

// The executable's name without a file-type suffix (".exe" style); a name whose last dot belongs to a
// package name ("..._com.example.game_5678_x") is kept whole.
std::wstring installerNameOf(const std::wstring& path);
