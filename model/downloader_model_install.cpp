// Installing the emulator as the model sees it: the installer's command line and the files of the step,
// and starting the installation job once the configuration is complete.
#include "common/log.h"
#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "model/player_launcher.h"
#include "platform/main_loop.h"
#include "utility/process.h"
#include "utility/safe_name.h"
#include "utility/ufile.h"

std::wstring DownloaderModel::installerParameters() const {
    using utility::process::quoteArgument;
    // The tag and the command line are the user's input: each value stays one argument.
    std::wstring p = L"-silence -downloader " + quoteArgument(L"-openid=" + openId_);
    if (!languageCode_.empty()) p += L" " + quoteArgument(L"-language=" + languageCode_);
    p += L" -path=" + quoteArgument(installPath_, true);
    if (!googleId_.empty()) p += L" " + quoteArgument(L"-googleid=" + googleId_);
    return p;
}

std::wstring DownloaderModel::shortcutIconFile() const {
    auto name = utility::safeFileName(campaign_.shortcutName + L".ico");
    if (!name) return {};
    return utility::ufile::joinPath(utility::ufile::joinPath(installPath_, L"data"), *name);
}

void DownloaderModel::startInstallPlayer() {
    NIMBARO_ASSERT_UI_THREAD();
    if (isStopping()) return;
    if (!configurationComplete_) {
        // Game packages and settings of a slow open-id document belong to this installation.
        NLOG(L"installation waits for the configuration");
        installWanted_ = true;
        return;
    }
    installWanted_ = false;
    // The configuration is final now: the job takes it as it is. One installation per process.
    std::shared_ptr<InstallationJob> job = makeInstallationJob();
    if (job->start(installThread_)) adopt(installJob_, std::move(job));
}

void DownloaderModel::_threadInsPlayer() {
    NIMBARO_ASSERT_UI_THREAD();
    adopt(installJob_, makeInstallationJob()).run();
}

bool DownloaderModel::runInstaller(const std::wstring& installer, const std::wstring& parameters) {
    NIMBARO_ASSERT_UI_THREAD();
    return adopt(installJob_, makeInstallationJob()).runInstaller(installer, parameters);
}

void DownloaderModel::writeEmulatorSettings(const std::wstring& settingsFile) {
    ::writeEmulatorSettings(campaign_, settingsFile);
}

bool DownloaderModel::runPlayer(const std::wstring& parameters) { return ::runPlayer(installPath_, parameters); }

bool DownloaderModel::runPlayerWithPackage() { return runPlayer(packageParameters(packageName_)); }
