#include "ui/main_frame.h"

#include "app/downloader_model.h"
#include "skinui/controls/progress.h"
#include "skinui/resources/language_table.h"
#include "app/game_package_job.h"
#include "ui/ui_services.h"
#include "utility/process.h"
#include "utility/ufile.h"

using SkinUI::getText;

void CMainFrame::onInstallFinished(bool started) {
    installCreepTimer_.stop();
    if (started) {
        if (auto* bar = static_cast<SkinUI::CProgressUI*>(pm_.FindControl(L"installprogressbar"))) bar->SetValue(100);
    }
    std::vector<AppPackageInfo> apps = model_.apps;
    if (apps.empty()) {
        if (!model_.packageName.empty()) {
            model_.runPlayerWithPackage();
            ui::services().quit();
            return;
        }
        setFinalButton(!started);
        showPage(4);
        finished_ = true;
        return;
    }
    // Only the first record decides how the emulator gets its games.
    const AppPackageInfo& r = apps.front();
    std::wstring head = L"apk=" + r.localFile + L"|show=true|package=" + r.packageName;
    if (r.fromAppStore) {
        std::wstring query = r.downloadUrl + L";S.package=" + r.packageName + L";S.appname=" + r.gameName +
                             L";S.appicon=" + r.sltUrl + L";S.appsize=96";
        model_.runPlayer(head + L"|downloadapkurl=" + query);
        ui::services().quit();
    } else if (!r.gameId.empty()) {
        model_.runPlayer(head + L"|downloadgameid=" + r.gameId);
        ui::services().quit();
    } else if (r.packageName.empty() || !r.downloadUrl.empty()) {
        showPage(3);
        setText(L"apkinstallprogresslabel", getText("progress_downloading_label") + L" " + r.gameName);
        currentGameName_ = r.gameName;
        startGamePackages();
    } else {
        model_.runPlayer(head + L"|downloadpackage=" + r.packageName);
        ui::services().quit();
    }
}

void CMainFrame::startGamePackages() {
    if (apkWorker_.isAttached()) return;
    currentApp_ = 0;
    GamePackageJob::Events events;
    events.onPackage = [this](size_t index, size_t, const std::wstring&) { currentApp_ = int(index); };
    events.onProgress = [this](uint64_t downloaded, uint64_t total) { onApkProgress(downloaded, total); };
    events.onInstalling = [this] { onApkInstalling(); };
    events.onFinished = [this](const std::wstring& last) { launchGame(last); };
    apkJob_ = std::make_shared<GamePackageJob>(std::move(events));
    // Both are final by now: the installation has ended.
    apkJob_->start(apkWorker_, model_.apps, model_.getInstallPath());
}

void CMainFrame::launchGame(const std::wstring& packageName) {
    std::wstring player = utility::ufile::joinPath(model_.getInstallPath(), L"qxplayer");
    utility::process::shell(player, utility::process::quoteArgument(L"package=" + packageName), true, false);
    hideAndQuit();
}
