/*
 * Handles the end of the emulator's installation and the game-package step that may follow it.
 * onInstallFinished asks decidePostInstall what to do with the model's apps and package name: show
 * the finish page, run the player, or install game packages. For game packages, a GamePackageJob
 * runs on apkWorker_, and its events, posted back to this window, update currentApp_ and the
 * page-3 progress. When the job finishes, the player is started with the last package and the UI
 * loop ends.
 */
#include "ui/main_frame.h"

#include "model/downloader_model.h"
#include "model/game_package_job.h"
#include "model/post_install.h"
#include "skinui/controls/progress.h"
#include "skinui/resources/language_table.h"
#include "ui/language_forms.h"
#include "ui/ui_services.h"
#include "utility/process.h"
#include "utility/ufile.h"

void CMainFrame::onInstallFinished(bool started) {
    // The creep timer is stopped first so it cannot move the bar after it has been set to 100.
    installCreepTimer_.stop();
    if (started) {
        // The bar jumps to 100 only when the installation started; otherwise it stays where the
        // creep left it.
        if (auto* bar = static_cast<SkinUI::CProgressUI*>(pm_.FindControl(L"installprogressbar"))) bar->SetValue(100);
    }
    const PostInstallAction action = decidePostInstall(model_.apps(), model_.packageName());
    switch (action.kind) {
        case PostInstallAction::Kind::Finish:
            // An installation that did not start counts as failed, so the final button offers to
            // download again.
            setFinalButton(!started);
            showPage(4);
            finished_ = true;
            return;
        case PostInstallAction::Kind::RunPlayerWithPackage:
            model_.runPlayerWithPackage();
            ui::services().quit();
            return;
        case PostInstallAction::Kind::RunPlayer:
            model_.runPlayer(action.parameters);
            ui::services().quit();
            return;
        case PostInstallAction::Kind::GamePackages: {
            // The page names the first app's game, and the package progress keeps using that name.
            const std::wstring& gameName = model_.apps().front().gameName;
            showPage(3);
            setText(L"apkinstallprogresslabel", ui::textWithName("progress_preparing_game", gameName));
            currentGameName_ = gameName;
            startGamePackages();
            return;
        }
    }
}

void CMainFrame::startGamePackages() {
    // An attached worker means a step is already running, so a second call does nothing.
    if (apkWorker_.isAttached()) return;
    currentApp_ = 0;
    GamePackageJob::Events events;
    events.onPackage = [this](size_t index, size_t, const std::wstring&) { currentApp_ = int(index); };
    events.onProgress = [this](uint64_t downloaded, uint64_t total) { onApkProgress(downloaded, total); };
    events.onInstalling = [this] { onApkInstalling(); };
    // When the job finishes, the last package's name goes to launchGame, which starts the player
    // and quits.
    events.onFinished = [this](const std::wstring& last) { launchGame(last); };
    apkJob_ = std::make_shared<GamePackageJob>(std::move(events));
    // Both are final by now: the installation has ended.
    apkJob_->start(apkWorker_, model_.apps(), model_.getInstallPath());
}

void CMainFrame::launchGame(const std::wstring& packageName) {
    std::wstring player = utility::ufile::joinPath(model_.getInstallPath(), L"qxplayer");
    // The player sits in the install folder, and "package=<name>" is quoted so it reaches the
    // player as one argument.
    utility::process::shell(player, utility::process::quoteArgument(L"package=" + packageName), true, false);
    hideAndQuit();
}
