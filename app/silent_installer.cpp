/*
 * Runs an installation without a window by handing callbacks to DownloaderModel and reacting to
 * them on the UI thread. start checks the install folder, registers the callbacks and starts the
 * download. A successful download starts the model's installer step, and its result reaches
 * onInstalled. onInstalled lets decidePostInstall choose between starting the emulator at once and
 * first running a GamePackageJob on packagesThread_. Each outcome ends in finish, which stores the
 * exit code and asks the main loop to quit. Progress goes to standard error through report.
 */
#include "app/silent_installer.h"

#include <algorithm>
#include <cstdio>

#include "common/log.h"
#include "model/downloader_model.h"
#include "model/game_package_job.h"
#include "model/post_install.h"
#include "platform/main_loop.h"
#include "platform/process.h"
#include "utility/process.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

SilentInstaller::SilentInstaller(DownloaderModel& model) : model_(model) {}

// The package callbacks capture this, so the package thread is ended before the object goes away.
SilentInstaller::~SilentInstaller() { stop(); }

// The job is cancelled first, so the unbounded wait for its thread does not hang on a running
// transfer.
void SilentInstaller::stop() {
    if (packagesJob_) packagesJob_->cancel();
    packagesThread_.stop(platform::kWaitForever);
}

// Static, so it can be called before any instance exists, as the check for another running
// installer does. Each line is flushed at once.
void SilentInstaller::report(const std::wstring& line) {
    std::string text = "nimbaro-installer: " + utility::wideToUtf8(line) + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// Only an absolute path is accepted. An empty folder or a relative name ends the run with
// kNoInstallFolder before any download starts.
void SilentInstaller::start() {
    std::wstring folder = model_.getInstallPath();
    // Without an install root the folder is a bare relative name: it would land wherever the program was
    // started from.
    if (folder.empty() || folder.front() != L'/') {
        report(L"no install folder can be used (no writable local disk found): " + folder);
        finish(kNoInstallFolder);
        return;
    }
    report(L"install folder " + folder);
    DownloaderModel::Events events;
    // Both download callbacks share lastPercent_, so a repeated percent prints nothing: the
    // sequence 42, 42, 43 prints two lines.
    events.onNetProgress = [this](int percent, int downloaded, int total) {
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        report(L"downloading " + std::to_wstring(percent) + L"% (" + std::to_wstring(downloaded) + L"/" +
               std::to_wstring(total) + L" bytes)");
    };
    events.onCurlProgress = [this](int percent) {
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        report(L"downloading " + std::to_wstring(percent) + L"%");
    };
    events.onDownloadFailed = [this] {
        report(L"download failed");
        finish(kDownloadFailed);
    };
    // A full disk ends with the same exit code as any other failed download; only the message
    // differs.
    events.onDownloadDiskFull = [this] {
        report(L"download failed: not enough disk space");
        finish(kDownloadFailed);
    };
    // No finish here: the run goes on to the installer step, whose result arrives through
    // onInstallFinished.
    events.onDownloadSucceeded = [this] {
        report(L"download complete, installing");
        model_.startInstallPlayer();
    };
    events.onInstallFinished = [this](bool started) { onInstalled(started); };
    model_.setEvents(std::move(events));
    report(L"fetching configuration");
    model_.startDownloadPlayer();
}

void SilentInstaller::onInstalled(bool started) {
    if (!started) {
        report(L"the installer could not be started");
        finish(kInstallerNotStarted);
        return;
    }
    report(L"installation finished");
    PostInstallAction action = decidePostInstall(model_.apps(), model_.packageName());
    // RunPlayer passes the action's parameters, RunPlayerWithPackage uses the model's package
    // start, and Finish still starts the emulator without parameters. Only GamePackages continues
    // below.
    switch (action.kind) {
        case PostInstallAction::Kind::RunPlayer: startPlayer(action.parameters, false); return;
        case PostInstallAction::Kind::RunPlayerWithPackage: startPlayer(L"", true); return;
        case PostInstallAction::Kind::Finish: startPlayer(L"", false); return;
        case PostInstallAction::Kind::GamePackages: break;
    }
    report(L"installing " + std::to_wstring(model_.apps().size()) + L" game package(s)");
    GamePackageJob::Events events;
    events.onPackage = [](size_t index, size_t count, const std::wstring& name) {
        report(L"game package " + std::to_wstring(index) + L"/" + std::to_wstring(count) + L": " + name);
    };
    events.onProgress = [this](uint64_t downloaded, uint64_t total) {
        // A zero total gives 0 percent, and the result is capped at 100: 512 of 2048 bytes gives
        // 25.
        int percent = total ? int(std::min<uint64_t>(downloaded * 100 / total, 100)) : 0;
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        report(L"downloading game package " + std::to_wstring(percent) + L"%");
    };
    events.onInstalling = [] { report(L"installing game packages"); };
    // Once the packages are done, the emulator starts with the last package's name passed as a
    // quoted package= argument.
    events.onFinished = [this](const std::wstring& last) {
        packagesThread_.stop(1000);
        startPlayer(utility::process::quoteArgument(L"package=" + last), false);
    };
    // Reset so that the first package percent is printed even when it equals the last percent of
    // the emulator download.
    lastPercent_ = -1;
    packagesJob_ = std::make_shared<GamePackageJob>(std::move(events));
    // If the job cannot start, the emulator is still started, without a package.
    if (!packagesJob_->start(packagesThread_, model_.apps(), model_.getInstallPath())) {
        report(L"the game packages could not be installed");
        startPlayer(L"", false);
    }
}

// The emulator file must exist under the install folder. kSucceeded is recorded only when the
// model reports a successful start.
void SilentInstaller::startPlayer(const std::wstring& parameters, bool withPackage) {
    std::wstring player = model_.getInstallPath() + L"/qxplayer";
    if (!utility::ufile::exists(player)) {
        report(L"the emulator is missing: " + player);
        finish(kPlayerNotStarted);
        return;
    }
    bool ok = withPackage ? model_.runPlayerWithPackage() : model_.runPlayer(parameters);
    report(ok ? L"emulator started" : L"the emulator could not be started");
    finish(ok ? kSucceeded : kPlayerNotStarted);
}

// exitCode_ starts as kInterrupted, so a loop that quits on a signal before any finish leaves 14.
// This method only ends the loop; the clean-up follows in DownloadImpl::exitCleanup.
void SilentInstaller::finish(int code) {
    exitCode_ = code;
    NLOG(L"silent installation ended with %d", code);
    platform::MainLoop::quit();
}
