/*
 * Runs the installer's single main window on the UI thread. showMain builds it once, InitWindow
 * wires the model's notifications into the frame's progress handlers, and the notify map sends
 * skin events on named controls to the click handlers. Every path change and licence toggle goes
 * through refreshStartPage, which keeps the path field, the error notice and the install button's
 * enabled state in step with the model. An accepted install click moves to the progress page and
 * starts the model's download. On destroy the frame detaches its boxes, timers, model events and
 * package worker, and its final message deletes the object and ends the UI loop.
 */
#include "ui/main_frame.h"

#include <cstdio>
#include <utility>

#include "common/log.h"
#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "model/game_package_job.h"
#include "platform/dialogs.h"
#include "platform/main_loop.h"
#include "skinui/controls/button.h"
#include "skinui/controls/combo.h"
#include "skinui/core/control.h"
#include "skinui/layout/tab_layout.h"
#include "skinui/resources/language_table.h"
#include "ui/downloader_box.h"
#include "ui/install_path_input.h"
#include "ui/message_box_window.h"
#include "ui/message_boxes.h"
#include "ui/ui_services.h"

using SkinUI::getText;

namespace {

// Face name for the default font and for the numbered fonts that InitWindow registers.
constexpr const wchar_t* kFace = L"微软雅黑";
constexpr uint32_t kMainStyle = 0x86000000;  // pop-up, clip siblings and children
// Set on the window by createMain, right after it is created.
constexpr const wchar_t* kWindowIcon = L"icon_48.png";

// The licence box has no text of its own: screen readers name it by the sentence beside it.
void nameLicenceBox(SkinUI::CPaintManagerUI& pm) {
    // Nothing happens if the layout has no control with this name.
    SkinUI::CControlUI* box = pm.FindControl(L"acceptprotocolopt");
    if (!box) return;
    // This runs again on every language change through refreshTexts, so the old name is removed
    // before the one built from the current texts is added.
    box->RemoveCustomAttribute(L"accessiblename");
    box->AddCustomAttribute(L"accessiblename", getText("protocol_accept") + L" " + getText("protocol_accept_btn"));
}

// The application's main window while it exists, and whether it was ever made. UI thread.
CMainFrame* mainWindow = nullptr;
// Kept apart from mainWindow: the pointer goes back to null when the frame is destroyed, but this
// flag stays set, so showMain never builds a second window once the first has gone.
bool mainWindowMade = false;

}  // namespace

// Each entry routes one event type on one named control to a handler. Both "killfocus" and
// "return" on the path field apply the typed path, and both the licence link and the confirm
// button open the licence URL.
SKINUI_BEGIN_NOTIFY_MAP(CMainFrame, WindowImplBase)
SKINUI_NOTIFY_NAME(L"click", L"installnowbtn", onInstallClick)
SKINUI_NOTIFY_NAME(L"click", L"userdefinitionBtn", onCustomPathOn)
SKINUI_NOTIFY_NAME(L"click", L"backBtn", onCustomPathOff)
SKINUI_NOTIFY_NAME(L"killfocus", L"pathedit", onPathKillFocus)
SKINUI_NOTIFY_NAME(L"return", L"pathedit", onPathKillFocus)
SKINUI_NOTIFY_NAME(L"click", L"browsebtn", onBrowseClick)
SKINUI_NOTIFY_NAME(L"click", L"protocollinkbtn", onLicenseClick)
SKINUI_NOTIFY_NAME(L"click", L"joinfacebookBtn", onCommunityClick)
SKINUI_NOTIFY_NAME(L"click", L"closebtn", onCloseClick)
SKINUI_NOTIFY_NAME(L"click", L"homepageBtn", onHomepageClick)
SKINUI_NOTIFY_NAME(L"click", L"tastenowbtn", onFinalButtonClick)
SKINUI_NOTIFY_NAME(L"click", L"confirmprotocolbtn", onLicenseClick)
SKINUI_NOTIFY_NAME(L"selectchanged", L"acceptprotocolopt", onLicenseOptionChanged)
SKINUI_NOTIFY_NAME(L"itemselect", L"languageCombo", onLanguageComSelected)
SKINUI_END_NOTIFY_MAP()

CMainFrame::CMainFrame(DownloaderModel& model) : model_(model) {
    // The model reads its resource files through the same static loader that the skin uses.
    model_.setResourceReader(&SkinUI::CPaintManagerUI::LoadFileData);
}

CMainFrame::~CMainFrame() {
    // The global is cleared only while it still points at this object, so destroying any other
    // CMainFrame leaves it alone.
    if (mainWindow == this) mainWindow = nullptr;
}

void CMainFrame::showMain(DownloaderModel& model, std::function<void()> firstFrame) {
    NIMBARO_ASSERT_UI_THREAD();
    // On the first call the window is made and firstFrame is stored; later calls only present it.
    // If creation fails, mainWindow stays null and the flag is still set, so no later call
    // retries.
    if (!mainWindowMade) {
        mainWindowMade = true;
        mainWindow = createMain(model);
        // Only the creating call's firstFrame is kept; the argument given with any later call is
        // dropped.
        if (mainWindow) mainWindow->firstFrame_ = std::move(firstFrame);
    }
    if (mainWindow) mainWindow->present();
}

void CMainFrame::closeMain() {
    // Destroying the platform window runs OnDestroy below, which stops the package worker and
    // detaches the model's events.
    if (mainWindow && mainWindow->GetHWND()) mainWindow->GetHWND()->destroy();
}

CMainFrame* CMainFrame::createMain(DownloaderModel& model) {
    // Heap-allocated and freed by OnFinalMessage, not by the caller.
    auto* frame = new CMainFrame(model);
    // On failure the object is already gone (a layout that cannot be built ends the process).
    if (!frame->Create(nullptr, L"", kMainStyle, 0)) return nullptr;
    frame->SetIcon(kWindowIcon);
    frame->CenterWindow();
    return frame;
}

void CMainFrame::present() {
    platform::Window* window = GetHWND();
    if (!window) return;
    // A minimised window is restored first, so that present also brings it back from that state.
    if (window->sizeState() == platform::SizeState::Minimized) window->restore();
    ShowWindow(true, true);
    // A window that is already top-most is left as it is, because the toggle below would end by
    // clearing its top-most state.
    if (window->isTopMost()) return;
    // Top-most and back again lifts the window above the others even when the desktop refuses to hand
    // the focus to a program the user is not working in.
    window->focus();
    window->setTopMost(true);
    window->setTopMost(false);
}

// ---- life ----

void CMainFrame::InitWindow() {
    NIMBARO_ASSERT_UI_THREAD();
    // The default font is size 12, and fonts 0 to 6 grow by 2 from there: id 3, for example, is 12
    // + 2*3 = 18.
    pm_.SetDefaultFont(kFace, 12, false, false, false, true);
    for (int id = 0; id <= 6; ++id) pm_.AddFont(id, kFace, 12 + 2 * id, false, false, false, true);
    // The path field, error notice and install button are set from the model before any model
    // notification is wired up below.
    refreshStartPage();
    if (GetHWND()) GetHWND()->setTitle(getText("Title_wndTitle"));
    setText(L"pathedit", model_.getInstallPath());
    nameLicenceBox(pm_);

    // Each callback captures this; OnDestroy replaces them with an empty set so none can run once
    // the frame is gone.
    DownloaderModel::Events events;
    events.onNetProgress = [this](int percent, int downloaded, int total) {
        onNetProgress(percent, downloaded, total);
    };
    events.onCurlProgress = [this](int percent) { onCurlProgress(percent); };
    events.onDownloadFailed = [this] { onDownloadFailed(); };
    // A full disk only raises an error box; the page shown does not change.
    events.onDownloadDiskFull = [this] {
        msg::showMessage(GetHWND(), msg::confirmButton(), getText("MsgBox_error"), getText("MsgBox_disk_notEnough"));
    };
    events.onDownloadSucceeded = [this] { onDownloadSucceeded(); };
    events.onInstallFinished = [this](bool started) { onInstallFinished(started); };
    model_.setEvents(std::move(events));

    locale_ = model_.getLocale();
    // Exactly one of the two logos is shown, depending on the config.
    bool is9 = ConfigImp::instance()->is9();
    setVisible(L"logoControl9", is9);
    setVisible(L"logoControl", !is9);
    setHomepageButton();
    // Underlined through the label's inline tags.
    setText(L"protocollinkbtn", L"<u>" + getText("protocol_accept_btn") + L"</u>");
}

intptr_t CMainFrame::HandleMessage(const platform::WindowEvent& event, bool& handled) {
    // Timer id kApkTimerId is the game-install timer that onApkInstalling sets. Its tick is
    // handled here before the base class sees the message, and `handled` is left for the base
    // class to set.
    if (event.message == platform::Message::Timer && uint32_t(event.wParam) == kApkTimerId) onApkInstallTick();
    intptr_t result = WindowImplBase::HandleMessage(event, handled);
    // Posted, so it runs once this frame has gone out to the display.
    if (event.message == platform::Message::Paint && firstFrame_)
        platform::MainLoop::post(std::exchange(firstFrame_, {}));
    return result;
}

intptr_t CMainFrame::OnDestroy(const platform::WindowEvent& event, bool& handled) {
    // Boxes over this window go with it: they keep a pointer to it.
    msg::MessageBoxWindow::closeOwnedBy(GetHWND());
    DownloaderBox::closeOwnedBy(GetHWND());
    // A zero id means the game-install timer was never set or has already been killed.
    if (apkTimerId_ && GetHWND()) GetHWND()->killTimer(apkTimerId_);
    apkTimerId_ = 0;
    installCreepTimer_.stop();
    // The model outlives this window (it is stopped after the UI loop): nothing of it may call back here.
    model_.setEvents({});
    // The job is cancelled before the worker is asked to stop, so its running step can end quickly
    // within the wait below.
    if (apkJob_) apkJob_->cancel();
    apkWorker_.requestStop();
    // The cancelled step ends within moments; a thread still running after this is abandoned with the job,
    // which it owns, so it touches nothing of this window.
    apkWorker_.stop(2000);
    return WindowImplBase::OnDestroy(event, handled);
}

void CMainFrame::OnFinalMessage(platform::Window* window) {
    WindowImplBase::OnFinalMessage(window);
    // The quit function is copied before the frame deletes itself, and nothing of the frame is
    // touched after delete this. If no quit function is set, the UI loop is not ended here.
    auto quit = ui::services().quit;
    delete this;
    if (quit) quit();
}

void CMainFrame::hideAndQuit() {
    ShowWindow(false);
    ui::services().quit();
}

// ---- pages and the start page ----

void CMainFrame::showPage(int index) {
    // Page indices follow the tab's order: 0 start, 2 download and install progress, 3 game
    // packages, 4 finish. The current custom-path mode is reapplied afterwards so the install
    // button's label matches it.
    if (auto* tab = static_cast<SkinUI::CTabLayoutUI*>(pm_.FindControl(L"maintab"))) tab->SelectItem(index);
    setCustomPathMode(customPathMode());
}

bool CMainFrame::customPathMode() {
    // The switch's own row, not the switch: the row's visibility does not change with the page shown.
    SkinUI::CControlUI* row = pm_.FindControl(L"userdefinitionLayout");
    // A missing row counts as custom mode being off.
    return row && !row->IsOwnVisible();
}

void CMainFrame::setCustomPathMode(bool on) {
    // Turning the mode on shows the custom row and the back button and hides the switch row; the
    // install button then reads "Button_install_now" instead of "Button_install_fast".
    setVisible(L"userdefinitionsui", on);
    setVisible(L"userdefinitionLayout", !on);
    setVisible(L"backLayout", on);
    setText(L"installnowbtn", getText(on ? "Button_install_now" : "Button_install_fast"));
}

void CMainFrame::refreshStartPage() {
    std::wstring path = model_.getInstallPath();
    // This one check drives the error notice, the install button and the field's images below.
    bool valid = ui::services().isValidInstallPath(path);
    SkinUI::CControlUI* edit = pm_.FindControl(L"pathedit");
    // The field is written only when it differs from the model's path, so a field that already
    // shows the path is left untouched.
    if (edit && edit->GetText() != path) edit->SetText(path);
    setVisible(L"errorpathnoticeui", !valid);
    auto* accept = static_cast<SkinUI::COptionUI*>(pm_.FindControl(L"acceptprotocolopt"));
    if (SkinUI::CControlUI* install = pm_.FindControl(L"installnowbtn"))
        install->SetEnabled(valid && accept && accept->IsSelected());
    setCustomPathMode(customPathMode());
    if (!edit) return;
    // An invalid path uses the error image for all three states. A valid one uses three
    // 28-pixel-wide slices of browse_button.png: x 0–28 for normal, 28–56 for hot and 56–84 for
    // focused.
    if (!valid) {
        const wchar_t* error = L"file='error_edit_bg.png' source='0,0,10,10' corner='4,4,4,4'";
        edit->SetAttribute(L"normalimage", error);
        edit->SetAttribute(L"hotimage", error);
        edit->SetAttribute(L"focusedimage", error);
    } else {
        edit->SetAttribute(L"normalimage", L"file='browse_button.png' source='0,0,28,28' corner='4,4,4,4'");
        edit->SetAttribute(L"hotimage", L"file='browse_button.png' source='28,0,56,28' corner='4,4,4,4'");
        edit->SetAttribute(L"focusedimage", L"file='browse_button.png' source='56,0,84,28' corner='4,4,4,4'");
    }
}

void CMainFrame::applyInstallPath(const std::wstring& text) {
    // Text equal to the stored path returns early, so leaving the field without editing it changes
    // nothing. The comparison is on the raw text, before any normalising.
    if (text == model_.getInstallPath()) return;
    ConfigImp* config = ConfigImp::instance();
    // The typed text is turned into a full install path from the install roots, the product name
    // and the install subfolder.
    std::wstring p = ui::installPathForInput(text, ui::services().installRoots(), config->getProductName(),
                                             config->getInstallSubdir());
    // Only a valid path is normalised; an invalid one is stored as it was built.
    if (ui::services().isValidInstallPath(p)) p = ui::normalizeInstallPath(p);
    // Kept also when it is not valid: the field then shows the error and the install button stays off.
    model_.setInstallPath(p);
    // The field then shows the resulting path rather than what was typed.
    setText(L"pathedit", p);
    refreshStartPage();
}

bool CMainFrame::checkBeforeInstall() {
    auto* accept = static_cast<SkinUI::COptionUI*>(pm_.FindControl(L"acceptprotocolopt"));
    std::wstring problem;
    std::wstring path = model_.getInstallPath();
    // Checks run in order and only the first problem is reported: licence, then path, then free
    // space. With the licence ticked, a valid path and 800 MB free, the disk message is shown,
    // because the limit is 1024 MB.
    if (!accept || !accept->IsSelected())
        problem = getText("MsgBox_accept_protocol");
    else if (!ui::services().isValidInstallPath(path))
        problem = getText("MsgBox_error_path");
    else if (ui::services().freeSpaceMB(path) < 1024)
        problem = getText("MsgBox_disk_notEnough");
    if (problem.empty()) return true;
    msg::showMessage(GetHWND(), msg::confirmButton(), getText("MsgBox_error"), problem);
    return false;
}

// Rewrites each label from the current language table; onLanguageComSelected calls it after a
// language change.
void CMainFrame::refreshTexts() {
    setText(L"progress_install_label", getText("progress_install_label"));
    setText(L"progress_finish_label", getText("progress_finish_label"));
    setText(L"loadingprogresslabel", getText("progress_downloading_label"));
    setText(L"pathErrorLabel", getText("Label_path_error"));
    setText(L"LicenseAgreementText", getText("protocol_accept"));
    setText(L"protocollinkbtn", getText("protocol_accept_btn"));
    nameLicenceBox(pm_);
    setText(L"tastenowbtn", getText("Button_start_player"));
    setText(L"confirmprotocolbtn", getText("sure"));
    setText(L"installnowbtn", getText("Button_install_fast"));
    setText(L"userdefinitionBtn", getText("Button_install_define"));
    setText(L"backBtn", getText("Button_install_back"));
    setText(L"browsebtn", getText("browser"));
    setHomepageButton();
}

void CMainFrame::setFinalButton(bool failed) {
    // On failure the final button reads "reDownload", and onFinalButtonClick then opens a URL
    // instead of starting the player. On success the button's text is left as it is.
    startPlayerOnFinal_ = !failed;
    if (failed) setText(L"tastenowbtn", getText("reDownload"));
}

void CMainFrame::setHomepageButton() {
    auto* home = static_cast<SkinUI::CButtonUI*>(pm_.FindControl(L"homepageBtn"));
    if (!home) return;
    // Opaque white in ARGB.
    home->SetTextColor(0xFFFFFFFF);
    home->SetText(ConfigImp::instance()->getHomepageUrl());
}

// ---- clicks ----

void CMainFrame::onInstallClick(SkinUI::TNotifyMsg&) {
    // If a check fails, its message box is shown and the start page stays.
    if (!checkBeforeInstall()) return;
    showPage(2);
    // Once the download starts, the language combo is hidden, so the language can no longer be
    // changed.
    setVisible(L"languageCombo", false);
    model_.startDownloadPlayer();
    model_.sendEvent(L"download_installBtnClick3.0", model_.getOpenId());
}

void CMainFrame::onCustomPathOn(SkinUI::TNotifyMsg&) { setCustomPathMode(true); }

void CMainFrame::onCustomPathOff(SkinUI::TNotifyMsg&) { setCustomPathMode(false); }

void CMainFrame::onPathKillFocus(SkinUI::TNotifyMsg&) {
    // Both losing focus and pressing return in the field come here.
    if (SkinUI::CControlUI* edit = pm_.FindControl(L"pathedit")) applyInstallPath(edit->GetText());
}

void CMainFrame::onBrowseClick(SkinUI::TNotifyMsg&) {
    std::optional<std::wstring> folder = platform::pickFolder(GetHWND(), getText("Label_choice_path"));
    // A cancelled dialog gives no folder, and the path stays as it was.
    if (folder) applyInstallPath(*folder);
}

void CMainFrame::onLicenseClick(SkinUI::TNotifyMsg&) { ui::services().openUrl(ConfigImp::instance()->getLicenseUrl()); }

void CMainFrame::onCommunityClick(SkinUI::TNotifyMsg&) {
    ui::services().openUrl(ConfigImp::instance()->getCommunityUrl());
}

void CMainFrame::onHomepageClick(SkinUI::TNotifyMsg&) {
    ui::services().openUrl(ConfigImp::instance()->getHomepageUrl());
    model_.sendEvent(L"Download_googleDriver", L"downloadingPage");
}

void CMainFrame::onCloseClick(SkinUI::TNotifyMsg&) {
    // Once the installation has finished, closing quits without asking.
    if (finished_) {
        ShowWindow(false);
        Close(1);
        ui::services().quit();
        return;
    }
    // downloadPercent_ is at least 1 once any progress has arrived. At 45, for example, the
    // slow-download choice is offered; at 0 (not started) or 100, the general exit confirmation is
    // shown instead.
    if (downloadPercent_ >= 1 && downloadPercent_ <= 99) {
        msg::ButtonInfo close{getText("download_close"),
                              [this] {
                                  ShowWindow(false);
                                  Close(1);
                                  ui::services().quit();
                              },
                              false};
        // The highlighted button takes the focus in the box, so Return picks the browser download.
        msg::ButtonInfo browser{getText("downloadBybrowser"),
                                [this] {
                                    ui::services().openUrl(model_.getPlayerUrl());
                                    ShowWindow(false);
                                    Close(1);
                                    ui::services().quit();
                                },
                                true};
        msg::showChoice(GetHWND(), close, browser, getText("MSGBox_noice"), getText("download_slowtip"));
        return;
    }
    showExitConfirm(GetHWND(), model_);
}

void CMainFrame::onFinalButtonClick(SkinUI::TNotifyMsg&) {
    // This stays true unless setFinalButton(true) marked the run as failed.
    if (startPlayerOnFinal_) {
        model_.runPlayerWithPackage();
        hideAndQuit();
        return;
    }
    ShowWindow(false);
    // Below 100 the download never completed, so the player's URL is opened; at 100 the download
    // was done but the installation did not start, so the homepage is opened.
    if (downloadPercent_ < 100) {
        ui::services().openUrl(model_.getPlayerUrl());
        model_.sendEventNow(L"DownloadByBrowser3.0", L"error");
    } else {
        ui::services().openUrl(ConfigImp::instance()->getHomepageUrl());
        model_.sendEventNow(L"installByHomePage3.0", L"error");
    }
    ui::services().quit();
}

void CMainFrame::onLicenseOptionChanged(SkinUI::TNotifyMsg&) { refreshStartPage(); }

void CMainFrame::onLanguageComSelected(SkinUI::TNotifyMsg& msg) {
    auto* combo = static_cast<SkinUI::CComboUI*>(pm_.FindControl(L"languageCombo"));
    if (!combo) return;
    // wParam holds the selected item's index, and the item's user data carries the locale code.
    SkinUI::CControlUI* item = combo->GetItemAt(int(msg.wParam));
    if (!item) return;
    locale_ = item->GetUserData();
    // The model follows the locale and the market, then reads the market's bundle (three attempts).
    model_.loadLanguageBundle(locale_);
    // The title and the texts that refreshTexts does not cover are rewritten here, before
    // refreshTexts rewrites the rest.
    if (GetHWND()) GetHWND()->setTitle(getText("Title_wndTitle"));
    setText(L"titlename", getText("titlename"));
    setText(L"protocoledit", L"");  // the installer carries no licence text
    setText(L"confirmprotocolbtn", getText("accept_protocol"));
    refreshTexts();
}

// ---- helpers ----

void CMainFrame::setText(const wchar_t* name, const std::wstring& text) {
    // A name with no control in the layout is ignored; setVisible does the same.
    if (SkinUI::CControlUI* control = pm_.FindControl(name)) control->SetText(text);
}

void CMainFrame::setVisible(const wchar_t* name, bool visible) {
    if (SkinUI::CControlUI* control = pm_.FindControl(name)) control->SetVisible(visible);
}
