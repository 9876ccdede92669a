#pragma once
// The installer's single model: what it has learnt (variant, market, language, open-id, install folder,
// installer address, game packages, emulator settings) and its long operations on worker threads. Results
// reach the main window through the callbacks, always on the UI thread.
//
// Threads: the fields are written on the UI thread only; the workers (urlThread, downloadThread,
// installThread) hand what they learn to it by posting through uiPoster. A worker reads only fields that
// were final before it started. stop() ends every worker for real (every transfer and wait of theirs is
// stoppable) before it returns, so nothing outlives the model.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/app_package_info.h"
#include "model/remote_documents.h"
#include "net/analytics_reporter.h"
#include "net/http_downloader.h"
#include "utility/strings.h"
#include "utility/ui_dispatcher.h"
#include "utility/worker_thread.h"

class DownloaderModel : public net::IHttpDownloadSink {
public:
    static DownloaderModel* instance();
    // Stops and destroys the process-wide model (exit path).
    static void destroyInstance();

    // True when another instance already runs (it has been asked to show its window).
    bool popupExistPwnd();
    // Reads the executable's file name and the command line, chooses variant, market and language.
    // UI thread, once. `commandLine` may be null.
    void init(const wchar_t* commandLine);
    // Same, with the executable's file name given (tests).
    void initWithFileName(const std::wstring& fileName, const wchar_t* commandLine);
    // Timers, threads, downloaders, analytics, queued notifications: everything stops, and every worker has
    // ended when it returns (a running transfer within about a second). Nothing is retried or started after
    // it. Queued analytics events are still sent when the model is destroyed. UI thread.
    void stop();
    // Set at the start of stop(). Any thread.
    bool isStopping() const { return stopping_.load(); }

    std::wstring getOpenId() const { return openId; }
    std::wstring getInstallPath() const { return installPath; }
    std::wstring getLocale() const { return locale; }
    std::wstring getLanguageCode() const { return languageCode; }
    void setLocale(const std::wstring& newLocale);

    void sendEvent(const std::wstring& name, const std::wstring& label);
    void sendEventNow(const std::wstring& name, const std::wstring& label);

    // Remote configuration, on urlThread: reads both documents and posts them to the UI thread, then posts
    // that the configuration is complete.
    void _threadGetPlayerUrl();
    void _getPackageByOpenID(std::vector<AppPackageInfo>& apps);
    // Read one document into the model, on the UI thread; the variant document's result tells whether its
    // root was an object.
    bool applyVariantDocument(const std::string& bytes);
    void applyOpenIdDocument(const std::string& bytes);
    // Both documents were applied (or failed), or no fetch was started. UI thread.
    bool configurationComplete() const { return configurationComplete_; }

    // The installer's address: written by urlThread, read by the UI thread's retry timer; either empty or
    // complete, never half written.
    std::wstring getPlayerUrl() const;
    void setPlayerUrl(const std::wstring& url);

    // Installer download. startDownloadPlayer on the UI thread; the body on downloadThread.
    void startDownloadPlayer();
    void _threadDownloadPlayer();
    bool _downloadByNet(const std::wstring& target);
    bool onDownloadProgress(const char* bytes, unsigned count, uint64_t received, uint64_t total) override;
    // Starts the installation on installThread once the configuration is complete (at once, or when it
    // completes). UI thread.
    void startInstallPlayer();
    // The installation step itself (installThread; tests call it directly).
    void _threadInsPlayer();
    // True when the installer process was created, however the wait ended.
    bool runInstaller(const std::wstring& installer, const std::wstring& parameters);
    std::wstring installerParameters() const;
    void writeEmulatorSettings(const std::wstring& settingsFile);
    // The shortcut icon in the data folder, or "" when the shortcut name is not a safe file name.
    std::wstring shortcutIconFile() const;
    // How long the installer may run before it counts as "errWaitTimeout" (tests shorten it).
    uint32_t installWaitMs = 180000;

    // Starting the emulator without elevation; true when it was started.
    bool runPlayer(const std::wstring& parameters);
    bool runPlayerWithPackage();
    // Default install folder: the registry's record of an installation, else the best install root.
    void _calcInstallPath();
    // Reads one language bundle (the whole XML text) into `strings`; a later id replaces an earlier one and
    // nothing is ever removed. False when the text is not a well-formed document. UI thread.
    bool loadLanguage(const std::wstring& text);
    // The user picked `locale`: model and market follow it, then the market's bundle is read from the skin
    // and loaded, up to kLanguageBundleAttempts times. False when every attempt failed. UI thread.
    bool loadLanguageBundle(const std::wstring& locale);
    // Reads a file of the skin (the language bundles live there); the window hands it over, since the
    // model knows nothing of the toolkit. Without one, no bundle can be read.
    using ResourceReader = std::function<std::vector<uint8_t>(const std::wstring& path)>;
    void setResourceReader(ResourceReader reader) { resourceReader_ = std::move(reader); }
    static constexpr int kLanguageBundleAttempts = 3;

    // Whether init starts the configuration fetch (tests of the parsing alone turn it off).
    bool startConfigurationFetch = true;
    // With startConfigurationFetch, init leaves the start to fetchConfiguration() and the configuration
    // counts as pending until then (an install asked for meanwhile waits for it).
    bool deferConfigurationFetch = false;
    // Starts the deferred configuration fetch; nothing when it started already, was never wanted or the
    // model is stopping. UI thread.
    void fetchConfiguration();
    // Period of the timer that waits for the installer's address (tests shorten it).
    unsigned retryPeriodMs = 1000;
    // Runs of the retry timer so far.
    int retryTicks() const { return retryTicks_; }

    // Callbacks to the main window, run on the UI thread.
    std::function<void(int percent, int downloaded, int total)> onNetProgress;
    std::function<void(int percent)> onCurlProgress;
    std::function<void()> onDownloadFailed;
    std::function<void()> onDownloadSucceeded;
    std::function<void(bool started)> onInstallFinished;

    std::wstring packageName;
    utility::WorkerThread urlThread;
    net::CHttpDownloader configDownloader;
    // The spare thread and timer are reserved slots: never started today, but stopped at exit like the others,
    // so a step that needs one more worker or timer gets one the teardown already covers.
    utility::WorkerThread spareThread;
    utility::WorkerThread downloadThread;
    net::CHttpDownloader installerDownloader;
    utility::WorkerThread installThread;
    net::CHttpDownloader extrasDownloader;  // the installation step's launch images and icon
    utility::UiPoster uiPoster;
    int instanceMutex = -1;
    std::wstring installPath;
    std::wstring openId = L"100";
    std::wstring playerVersion;
    std::string playerMd5;
    std::string playerSha256;     // checked too when the variant document gives it
    std::wstring playerUrlSpare;  // the variant document's spare mirror, or ""
    std::wstring languageCode;
    std::wstring locale;
    std::wstring googleId;
    utility::UiTimer retryTimer;
    utility::UiTimer spareTimer;
    uint32_t lastProgressTick = 0;
    int32_t progressPercent = 0;
    std::map<std::wstring, std::wstring> strings;
    std::vector<AppPackageInfo> apps;
    std::unique_ptr<net::AnalyticsReporter> reporter;
    std::wstring launchImageH;
    std::wstring launchImageV;
    std::wstring title;
    bool adShow = true;
    std::wstring runApp;
    bool runAppStore = true;
    std::wstring qqLink;
    std::wstring shortcutName;
    std::wstring shortcutUrl;
    bool cleanModel = false;
    std::wstring heapSize;
    int32_t useRoot = -1;

    DownloaderModel();
    ~DownloaderModel();
    DownloaderModel(const DownloaderModel&) = delete;
    DownloaderModel& operator=(const DownloaderModel&) = delete;

private:
    void parseFileName(const std::wstring& fileName);
    void parseCommandLine(const wchar_t* commandLine);
    void onRetryTick();
    // The MD5 and SHA-256 announced by the variant document must match; then the file is made executable.
    bool verifyInstaller(const std::wstring& target);
    // True, logged, for a plain-http address when the variant document gave no hash.
    bool refusedUnchecked(const std::wstring& url) const;
    bool downloadByCurl(const std::wstring& target);
    // One more download of `url` with the first client, beyond the usual attempts (spare mirror, a whole
    // download after a resumed one failed its check).
    bool downloadOnce(const std::wstring& url, const std::wstring& target);
    // The partial file becomes the installer; its resume record goes.
    bool promotePartial(const std::wstring& target);
    void downloadExtra(const std::wstring& url, const std::wstring& file);
    void applyVariant(const VariantDocument& doc);
    void applyOpenId(const OpenIdDocument& doc);
    void onConfigurationComplete();

    std::atomic<bool> stopping_{false};
    ResourceReader resourceReader_;
    // UI thread only.
    bool configurationComplete_ = true;
    bool configurationFetchPending_ = false;
    bool installWanted_ = false;
    bool downloadStarted_ = false;

    mutable std::mutex playerUrlLock_;
    std::wstring playerUrl_;
    int retryTicks_ = 0;
    // downloadThread only: the transfer that brought the file continued a partial one.
    bool lastTransferResumed_ = false;
};

// "key=value" pairs of the command line, "|"-separated, keys trimmed and lower-cased.
utility::StringMap parseCommandLineKeys(const wchar_t* commandLine);
// "silent=1": the whole installation without a window.
bool isSilentCommandLine(const wchar_t* commandLine);

// The executable's name without a file-type suffix (".exe" style); a name whose last dot belongs to a
// package name ("..._com.example.game_5678_x") is kept whole.
std::wstring installerNameOf(const std::wstring& path);
