/*
 * Runs the installer's start-up and job plumbing. init reads market, language, package and open-id
 * from the executable's name and the command line. It then settles locale, analytics property and
 * install folder, and starts or defers the configuration fetch. Each long operation is built as a
 * job from a snapshot of the model's fields, with its events bound back to the model. adopt()
 * keeps the last job of each kind so that stop() can cancel it before joining every worker. The
 * reporter outlives stop() until the destructor flushes it.
 */
#include "model/downloader_model.h"

#include <chrono>
#include <cwchar>
#include <thread>

#include "common/log.h"
#include "model/analytics_transport.h"
#include "model/config_imp.h"
#include "model/deployment_hosts.h"
#include "model/install_path.h"
#include "model/instance_identity.h"
#include "model/language_tables.h"
#include "model/package_name.h"
#include "platform/main_loop.h"
#include "platform/process.h"
#include "platform/system.h"
#include "utility/strings.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"
#include "utility/user_registry.h"
#include "utility/window_ipc.h"

namespace {

// Created by the first instance() call and reset to null by destroyInstance(), so a later
// instance() builds a fresh model.
DownloaderModel* g_model = nullptr;

// Support people find the records of start-up under the name of the step, not of its helpers.
constexpr const char* kInitFunction = "DownloaderModel::init";
// How long popupExistPwnd() keeps trying to reach the running instance, and the pause between
// tries: at most about 40 attempts.
constexpr uint32_t kHandOverRetryMs = 2000;
constexpr int kHandOverPauseMs = 50;
#define INIT_LOG(...) ::common::log(kInitFunction, __LINE__, __VA_ARGS__)

// Joins parts[first..last] inclusive with "_" and stops at the vector's end; first > last gives
// "". For {a,b,c,d,e} and (3, 3) it gives "d".
std::wstring joinParts(const std::vector<std::wstring>& parts, size_t first, size_t last) {
    std::wstring out;
    for (size_t i = first; i <= last && i < parts.size(); ++i) {
        if (i > first) out += L"_";
        out += parts[i];
    }
    return out;
}

// wcstol's reading: leading blanks, optional sign, digits; 0 when none. Clamped instead of overflowing.
long leadingInteger(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Caps the magnitude at 2147483647, or 2147483648 when negative, so the result stays in
        // 32-bit range. For example, "-99999999999" gives -2147483648.
        if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL + (negative ? 1 : 0);
    }
    return long(negative ? -value : value);
}

}  // namespace

// Drops the last extension only when no "_" follows the last dot. "Nimbaro4_en_1234_x.exe" becomes
// "Nimbaro4_en_1234_x", while "x_en_com.example.game_5678_x" has "_" after its last dot and is
// kept whole.
std::wstring installerNameOf(const std::wstring& path) {
    std::wstring name = utility::ufile::getFileName(path, true);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && name.find(L'_', dot) == std::wstring::npos) name.resize(dot);
    return name;
}

DownloaderModel* DownloaderModel::instance() {
    if (!g_model) g_model = new DownloaderModel;
    return g_model;
}

// Deleting runs the destructor, which stops the model and flushes the reporter; clearing g_model
// keeps instance() from returning the freed pointer.
void DownloaderModel::destroyInstance() {
    delete g_model;
    g_model = nullptr;
}

DownloaderModel::DownloaderModel()
    : reporter_(std::make_shared<net::AnalyticsReporter>(makeAnalyticsPoster(), deployment::analyticsHost())) {}

DownloaderModel::~DownloaderModel() {
    // Every worker has ended before the reporter is shut down below.
    stop();
    // A job's task still queued on the UI thread may hold the reporter a little longer: what was queued is
    // sent now, with the model.
    reporter_->shutdown(net::AnalyticsReporter::kFlushBudgetMs);
}

bool DownloaderModel::popupExistPwnd() {
    int handle = utility::createSingleInstanceMutex(kInstanceName, false, true);
    // A handle >= 0 means this process created the named mutex and is the only instance; stop()
    // closes the stored handle.
    if (handle >= 0) {
        instanceMutex_ = handle;
        NLOG(L"wnd not exist");
        return false;
    }
    NLOG(L"wnd exist");
    // The running installer may hold the lock a moment before its socket is open: a start that lost the race
    // keeps trying, so that the window it was asked for still comes up.
    uint32_t start = platform::tickCount();
    for (;;) {
        utility::WindowIPC peer;
        if (peer.open(kInstanceName, L"") && peer.postMessage(kIpcShowMainWindow, 0, 0)) return true;
        // The unsigned subtraction keeps the elapsed time right even when the tick counter wraps
        // between start and now.
        if (uint32_t(platform::tickCount() - start) >= kHandOverRetryMs) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kHandOverPauseMs));
    }
    NLOG(L"hand-over to the running installer gave up after %d ms: its window was not asked to show",
         int(kHandOverRetryMs));
    // Still true after the hand-over failed: another instance holds the mutex, so the caller
    // treats this start as a duplicate either way.
    return true;
}

void DownloaderModel::init(const wchar_t* commandLine) {
    // The executable path arrives as UTF-8 and is widened; only its file name, with the extension
    // stripped by installerNameOf, drives the parsing.
    initWithFileName(installerNameOf(utility::utf8ToWide(platform::executablePath())), commandLine);
}

void DownloaderModel::initWithFileName(const std::wstring& fileName, const wchar_t* commandLine) {
    NIMBARO_ASSERT_UI_THREAD();
    INIT_LOG(L"DownloaderModel exe filename= %s", fileName);
    // Must come first: it may set languageCode_, the region code, the open-id and the player type
    // that the steps below read.
    parseFileName(fileName);

    // A language taken from the file name wins; otherwise the system locale decides, and the code
    // is derived from it.
    if (!languageCode_.empty()) {
        locale_ = language::localeOfCode(languageCode_);
    } else {
        locale_ = language::systemLocale();
        languageCode_ = language::codeOfLocale(locale_);
    }

    ConfigImp* config = ConfigImp::instance();
    reporter_->setProperty(config->getMeasurementId(), config->getApiSecret());
    INIT_LOG(L"openid is %s, package is %s", openId_, packageName_);

    // Reads the region code that parseFileName may just have set.
    _calcInstallPath();

    // Only the leading digits count. "2500abc" gives 2500 and picks the campaign name below, while
    // a non-numeric open-id gives 0 and keeps the configured name.
    long id = leadingInteger(openId_);
    if (id >= 2001 && id <= 2999) config->setCampaignName(L"Nimbaro Installer_200");
    INIT_LOG(L"ad id : %s", config->getCampaignName());

    // Must run before the fetch, because makeConfigurationJob reads apps_ to tell whether the
    // command line already named packages.
    parseCommandLine(commandLine);
    if (startConfigurationFetch_) {
        // Marked incomplete and pending before any job exists, so an install asked for in the
        // meantime waits; fetchConfiguration clears the pending flag when it starts.
        configurationComplete_ = false;
        configurationFetchPending_ = true;
        if (!deferConfigurationFetch_) fetchConfiguration();
    }
}

void DownloaderModel::fetchConfiguration() {
    NIMBARO_ASSERT_UI_THREAD();
    // The flag is cleared before the start, so a second call starts nothing; a stopping model
    // stays pending and never fetches.
    if (!configurationFetchPending_ || isStopping()) return;
    configurationFetchPending_ = false;
    std::shared_ptr<ConfigurationJob> job = makeConfigurationJob();
    // When the job cannot start on urlThread, the configuration counts as complete at once, so an
    // install waiting on it is not held back.
    if (job->start(urlThread_))
        adopt(configJob_, std::move(job));
    else
        configurationComplete_ = true;
}

// The file name is split on "_"; a name with fewer than four parts changes nothing.
void DownloaderModel::parseFileName(const std::wstring& fileName) {
    std::vector<std::wstring> parts;
    utility::split(fileName, L"_", parts);
    const size_t n = parts.size();
    if (n < 4) return;

    std::wstring type = parts[0], lang = parts[1], id = parts[2], package, google;
    // With five or more parts, a numeric third part is the open-id and parts 3..n-2 form the
    // Google id. Otherwise the third part is the package, the fourth the open-id, and from six
    // parts on 4..n-2 form the Google id; the last part is never used.
    // "nimbaro4_en_com.x.y_5678_g1_z" gives package "com.x.y", id "5678" and Google id "g1".
    if (n >= 5) {
        if (utility::isAllDigits(parts[2])) {
            google = joinParts(parts, 3, n - 2);
        } else {
            package = parts[2];
            id = parts[3];
            if (n >= 6) google = joinParts(parts, 4, n - 2);
        }
    }
    // Appends rather than assigns, so a Google id set earlier is extended, not replaced.
    googleId_ += google;

    INIT_LOG(L"type: %s, package:%s, openID:%s google id %s", type, package, id, google);
    INIT_LOG(L"model. type: %s, language %s package:%s, openID:%s", type, lang, package, id);

    // The file name's open-id is taken only while openId_ still holds its default "100", so a
    // value set beforehand through setOpenId is kept.
    if (!id.empty() && openId_ == L"100") openId_ = id;
    ConfigImp* config = ConfigImp::instance();
    // Codes longer than three characters are ignored. "ens" sets the region to "en" but leaves
    // languageCode_ untouched, so the system locale then chooses the language.
    if (!lang.empty() && lang.size() <= 3) {
        if (lang == L"ens") {
            config->setRegionCode(L"en");
        } else {
            config->setRegionCode(lang);
            languageCode_ = lang;
        }
    }
    // Package names of five characters or fewer are dropped before acceptPackageName is asked.
    if (package.size() > 5 && acceptPackageName(package, L"file name")) packageName_ = package;

    // Matched after lower-casing; an unknown type leaves the configured player as it is.
    utility::toLower(type);
    if (type == L"nimbaro4")
        config->setPlayer4();
    else if (type == L"nimbaro64")
        config->setPlayer64();
    else if (type == L"nimbaro3")
        config->setPlayer3();
    else if (type == L"nimbaro9")
        config->setPlayer9();
}

// Quotes are stripped only from lines longer than five characters, leading and trailing quote each
// on its own. The rest is split on "|" into key=value pairs, and a null line gives an empty map.
utility::StringMap parseCommandLineKeys(const wchar_t* commandLine) {
    utility::StringMap keys;
    if (!commandLine) return keys;
    std::wstring line = commandLine;
    if (line.size() > 5) {
        if (line.front() == L'"') line.erase(0, 1);
        if (!line.empty() && line.back() == L'"') line.pop_back();
    }
    std::vector<std::wstring> tokens;
    utility::split(line, L"|", tokens);
    utility::parseKeyValues(tokens, L"=", keys);
    return keys;
}

bool isSilentCommandLine(const wchar_t* commandLine) {
    std::wstring value;
    // Only the exact value "1" counts; "silent=true" or a missing key is not silent.
    return utility::lookup(parseCommandLineKeys(commandLine), L"silent", value) && value == L"1";
}

void DownloaderModel::parseCommandLine(const wchar_t* commandLine) {
    utility::StringMap keys = parseCommandLineKeys(commandLine);
    if (keys.empty()) return;

    std::wstring name, package, apkUrl;
    utility::lookup(keys, L"name", name);
    utility::lookup(keys, L"package", package);
    utility::lookup(keys, L"apkurl", apkUrl);
    // A package is recorded only when both an address and an accepted package name are present;
    // the game name may be empty.
    if (!apkUrl.empty() && acceptPackageName(package, L"command line")) {
        AppPackageInfo app;
        app.downloadUrl = apkUrl;
        app.packageName = package;
        app.gameName = name;
        apps_.push_back(app);
    }
    INIT_LOG(L"cmdline is %s, %s, %s", name, package, apkUrl);
}

void DownloaderModel::_calcInstallPath() {
    ConfigImp* config = ConfigImp::instance();
    // The registry is reached through the lambda, so calcInstallPath can be called with any other
    // reader.
    installPath_ = calcInstallPath(
        config->variant(), config->getRegionCode(), config->getRegistryKey(), config->getInstallSubdir(),
        [](const std::wstring& key) { return utility::registry::readString(key, L"InstallDir"); });
}

void DownloaderModel::setLocale(const std::wstring& newLocale) {
    locale_ = newLocale;
    // The language code is always re-derived from the locale, so the two never disagree.
    languageCode_ = language::codeOfLocale(newLocale);
}

void DownloaderModel::sendEvent(const std::wstring& name, const std::wstring& label) {
    reporter_->sendEvent(L"ui", name, label);
}

void DownloaderModel::sendEventNow(const std::wstring& name, const std::wstring& label) {
    reporter_->sendEventNow(L"ui", name, label);
}

void DownloaderModel::optOutOfAnalytics(const std::wstring& reason) { reporter_->optOut(reason); }

std::shared_ptr<ConfigurationJob> DownloaderModel::makeConfigurationJob() {
    ConfigImp* config = ConfigImp::instance();
    ConfigurationJob::Inputs in;
    in.variant = config->variant();
    in.variantUrl = config->getPlayerInfoUrl();
    in.openId = openId_;
    in.openIdUrl = config->getOpenIdConfigUrl(openId_);
    in.packageName = packageName_;
    // The open-id document's packages would only add to the ones the command line named.
    in.commandLinePackages = !apps_.empty();
    deployment::TrustKeys trust = deployment::trustKeys();
    in.signaturesRequired = trust.required;
    in.trustKeys = std::move(trust.keys);
    in.reporter = reporter_;
    ConfigurationJob::Events events;
    // The handlers capture the raw this pointer; stop() cancels the job, so its late events are
    // dropped rather than reaching a destroyed model.
    events.onVariant = [this](const VariantDocument& doc) { applyVariant(doc); };
    events.onOpenId = [this](const OpenIdDocument& doc) { applyOpenId(doc); };
    events.onComplete = [this] { onConfigurationComplete(); };
    return std::make_shared<ConfigurationJob>(std::move(in), std::move(events));
}

std::shared_ptr<InstallerDownloadJob> DownloaderModel::makeDownloadJob() {
    InstallerDownloadJob::Inputs in;
    in.installPath = installPath_;
    in.target = ConfigImp::instance()->getInstallerPath(installPath_);
    in.url = playerUrl_;
    in.urlSpare = playerUrlSpare_;
    in.md5 = playerMd5_;
    in.sha256 = playerSha256_;
    in.openId = openId_;
    in.reporter = reporter_;
    InstallerDownloadJob::Events events;
    events.onProgress = [this](uint64_t received, uint64_t total) {
        // The percentage is truncated: 1 of 3 bytes gives 33.
        int percent = int(double(received) / double(total) * 100.0);
        if (events_.onNetProgress) events_.onNetProgress(percent, int(received), int(total));
    };
    events.onCurlProgress = [this](int percent) {
        if (events_.onCurlProgress) events_.onCurlProgress(percent);
    };
    events.onFinished = [this](bool success) { onDownloadFinished(success); };
    // Without a disk-full handler, the failure still reaches the window through the ordinary
    // finish path.
    events.onDiskFull = [this] {
        if (events_.onDownloadDiskFull)
            events_.onDownloadDiskFull();
        else
            onDownloadFinished(false);
    };
    return std::make_shared<InstallerDownloadJob>(std::move(in), std::move(events));
}

std::shared_ptr<InstallationJob> DownloaderModel::makeInstallationJob() {
    InstallationJob::Inputs in;
    in.installPath = installPath_;
    in.installer = ConfigImp::instance()->getInstallerPath(installPath_);
    in.parameters = installerParameters();
    in.md5 = playerMd5_;
    in.sha256 = playerSha256_;
    // With signed documents the sha256 can only have come from the signed variant document.
    in.sha256Required = deployment::trustKeys().required;
    in.openId = openId_;
    in.installWaitMs = installWaitMs_;
    in.campaign = campaign_;
    in.shortcutIcon = shortcutIconFile();
    in.reporter = reporter_;
    InstallationJob::Events events;
    events.onFinished = [this](bool started) {
        if (events_.onInstallFinished) events_.onInstallFinished(started);
    };
    return std::make_shared<InstallationJob>(std::move(in), std::move(events));
}

void DownloaderModel::stop() {
    NIMBARO_ASSERT_UI_THREAD();
    // Raised first, so adopt() cancels any job made from here on and fetchConfiguration() refuses
    // to start, even while the joins below wait.
    stopping_ = true;
    retryTimer_.stop();
    spareTimer_.stop();
    // Releasing the single-instance mutex lets a later start become the running instance.
    if (instanceMutex_ >= 0) {
        utility::closeSingleInstanceMutex(instanceMutex_);
        instanceMutex_ = -1;
    }
    // Each job aborts its transfer, raises its own stop flag and drops whatever it has not delivered yet.
    if (configJob_) configJob_->cancel();
    if (downloadJob_) downloadJob_->cancel();
    if (installJob_) installJob_->cancel();
    // Every blocking step of the workers ends on the cancels above, so these joins are short; no transfer
    // of the model's is left running once stop() returned.
    for (utility::WorkerThread* worker : {&urlThread_, &spareThread_, &downloadThread_, &installThread_}) {
        worker->requestStop();
        worker->stop(platform::kWaitForever);
    }
    // Disabled here but not shut down: the destructor still sends what was queued.
    reporter_->disable();
}
