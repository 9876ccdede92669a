#pragma once
// CMainFrame: the installer's main window. Its tab "maintab" holds the pages: 0 start (install button,
// licence, custom folder), 2 progress of the emulator's download and installation, 3 game packages,
// 4 finish. It keeps the model's install folder valid, starts the download when the install button is
// accepted, turns the model's notifications into progress, runs the game-package step and ends the UI
// loop when the user leaves. Created by the application object; deletes itself when its window is gone
// and then ends the UI loop.
//
// Threads: everything here runs on the UI thread. The game-package step runs on apkWorker_ and reaches
// the window only through its job's posted events (model/game_package_job.h).
//
// Sources: main_frame.cpp (life, start page, clicks), main_frame_progress.cpp (progress display),
// main_frame_packages.cpp (installation end and game packages).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "skinui/builder/window_impl_base.h"
#include "utility/ui_dispatcher.h"
#include "utility/worker_thread.h"

class DownloaderModel;
class GamePackageJob;

class CMainFrame : public SkinUI::WindowImplBase {
public:
    static constexpr uint32_t kApkTimerId = 800;
    static constexpr unsigned kCreepPeriodMs = 1500;
    static constexpr unsigned kApkTimerPeriodMs = 500;

    explicit CMainFrame(DownloaderModel& model);
    ~CMainFrame() override;

    // Creates the window (hidden, centred, with its icon); null when it could not be made.
    static CMainFrame* createMain(DownloaderModel& model);
    // The application's main window: created on the first call, shown and raised on every call. Once the
    // window has gone (the installer is leaving) it is not made again. `firstFrame`, given with the call
    // that creates the window, is posted to the UI loop once the window has painted its first frame.
    static void showMain(DownloaderModel& model, std::function<void()> firstFrame = {});
    // Closes the main window at once, if it is still there: its game-package step stops and it lets go of
    // the model. Before the model stops at exit.
    static void closeMain();
    // Shows the window, raises it and makes it the active one (also from a minimised state).
    void present();

    void showPage(int index);
    void setCustomPathMode(bool on);
    void refreshStartPage();
    bool checkBeforeInstall();
    // A folder typed into "pathedit" or picked with the folder dialog.
    void applyInstallPath(const std::wstring& text);
    void refreshTexts();
    void setFinalButton(bool failed);
    void startGamePackages();

    // The model's notifications.
    void onNetProgress(int percent, int downloaded, int total);
    void onCurlProgress(int percent);
    void onDownloadSucceeded();
    void onDownloadFailed();
    void onInstallFinished(bool started);
    // The game-package step's progress.
    void onApkProgress(uint64_t downloaded, uint64_t total);
    void onApkInstalling();

    int downloadPercent() const { return downloadPercent_; }
    bool finished() const { return finished_; }
    bool startPlayerOnFinal() const { return startPlayerOnFinal_; }
    int currentApp() const { return currentApp_; }
    uint32_t apkTimerId() const { return apkTimerId_; }
    bool creepTimerRunning() const { return installCreepTimer_.isRunning(); }
    int creepStep() const { return installCreepStep_; }
    const std::wstring& locale() const { return locale_; }
    // The game-installation counter: process-wide and never reset, so a second run starts where the first
    // stopped.
    static int apkInstallStep();

protected:
    std::wstring_view GetWindowClassName() const override { return L"cmainframe"; }
    unsigned GetClassStyle() const override { return 0x80B; }
    intptr_t HandleMessage(const platform::WindowEvent& event, bool& handled) override;
    void OnFinalMessage(platform::Window* window) override;
    void InitWindow() override;
    std::wstring GetSkinFolder() override { return L""; }
    std::wstring GetSkinFile() override { return L"mainframe.xml"; }
    intptr_t OnDestroy(const platform::WindowEvent& event, bool& handled) override;

private:
    void onInstallClick(SkinUI::TNotifyMsg& msg);
    void onCustomPathOn(SkinUI::TNotifyMsg& msg);
    void onCustomPathOff(SkinUI::TNotifyMsg& msg);
    void onPathKillFocus(SkinUI::TNotifyMsg& msg);
    void onBrowseClick(SkinUI::TNotifyMsg& msg);
    void onLicenseClick(SkinUI::TNotifyMsg& msg);
    void onCommunityClick(SkinUI::TNotifyMsg& msg);
    void onCloseClick(SkinUI::TNotifyMsg& msg);
    void onHomepageClick(SkinUI::TNotifyMsg& msg);
    void onFinalButtonClick(SkinUI::TNotifyMsg& msg);
    void onLicenseOptionChanged(SkinUI::TNotifyMsg& msg);
    void onLanguageComSelected(SkinUI::TNotifyMsg& msg);

    void onCreepTick();
    void onApkInstallTick();
    void launchGame(const std::wstring& packageName);
    // Hides the window and ends the UI loop (the process then cleans up and exits).
    void hideAndQuit();
    void setHomepageButton();
    void setText(const wchar_t* name, const std::wstring& text);
    void setVisible(const wchar_t* name, bool visible);
    // Whether the custom-folder row is shown (rather than its switch).
    bool customPathMode();

    DownloaderModel& model_;
    utility::UiTimer installCreepTimer_;
    int installCreepStep_ = 0;
    bool finished_ = false;
    bool startPlayerOnFinal_ = true;
    int downloadPercent_ = 0;
    utility::WorkerThread apkWorker_;
    std::shared_ptr<GamePackageJob> apkJob_;
    int currentApp_ = 0;
    uint32_t apkTimerId_ = 0;
    std::wstring currentGameName_;
    std::wstring locale_;
    std::function<void()> firstFrame_;

    SKINUI_DECLARE_NOTIFY_MAP()
};
