/*
 * Turns the model's download and install notifications into the label and bar on page 2, and the
 * game-install steps into the bar on page 3. Download progress arrives through onNetProgress and
 * onCurlProgress. Once the download succeeds, the model's installation starts, and a UI timer
 * moves the bar forward every kCreepPeriodMs. The game installation is paced by window timer
 * kApkTimerId, which HandleMessage routes to onApkInstallTick every kApkTimerPeriodMs. That tick
 * advances a process-wide step counter.
 */
#include "ui/main_frame.h"

#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "skinui/controls/progress.h"
#include "skinui/resources/language_table.h"
#include "ui/language_forms.h"
#include "ui/message_boxes.h"
#include "ui/progress_format.h"
#include "ui/ui_services.h"

using SkinUI::getText;

namespace {

// Never reset and shared by every frame, so a later frame's bar starts from the last step reached.
int apkInstallStepCounter = 0;  // UI thread

void setBar(SkinUI::CPaintManagerUI& pm, const wchar_t* name, int value) {
    if (auto* bar = static_cast<SkinUI::CProgressUI*>(pm.FindControl(name))) bar->SetValue(value);
}

}  // namespace

int CMainFrame::apkInstallStep() { return apkInstallStepCounter; }

void CMainFrame::onNetProgress(int percent, int downloaded, int total) {
    // -1 marks the fetch of version information: the status shows that text and the size text is
    // cleared.
    if (percent == -1) {
        setText(L"loadingprogresslabel", getText("Label_getversion_info"));
        setText(L"downloadProgressLabel", L"");
        return;
    }
    // Reports with zero bytes downloaded or zero total are ignored, so the label and bar keep
    // their last values.
    if (downloaded == 0 || total == 0) return;
    ui::NetProgressView view = ui::netProgressView(percent, downloaded, total, ConfigImp::instance()->getRegionCode(),
                                                   getText("Label_downloading"), ui::currentLanguageForms());
    setText(L"downloadProgressLabel", view.sizes);
    setText(L"loadingprogresslabel", view.status);
    setBar(pm_, L"installprogressbar", view.bar);
    // Stored as at least 1, so a report of 0 becomes 1 and onCloseClick treats any received
    // progress as a download under way.
    downloadPercent_ = percent > 1 ? percent : 1;
}

// The bar never shows less than 3: a report of 0 sets it to 3.
void CMainFrame::onCurlProgress(int percent) { setBar(pm_, L"installprogressbar", percent < 3 ? 3 : percent); }

void CMainFrame::onDownloadSucceeded() {
    setText(L"loadingprogresslabel", getText("Label_installing_waiting"));
    setVisible(L"downloadProgressLabel", false);
    // A running creep is stopped before restarting, so a repeated success starts again from step
    // 0.
    installCreepTimer_.stop();
    model_.startInstallPlayer();
    installCreepStep_ = 0;
    installCreepTimer_.start(kCreepPeriodMs, [this] { onCreepTick(); });
}

void CMainFrame::onCreepTick() {
    setBar(pm_, L"installprogressbar", ui::creepBarValue(installCreepStep_));
    // The clamp caps the step: creepBarValue receives 0, 2, …, 36, 38, and then 38 on every later
    // tick (at 38 the step drops back to 36 and 2 is added again).
    if (installCreepStep_ >= 36) installCreepStep_ = 36;
    installCreepStep_ += 2;
}

void CMainFrame::onDownloadFailed() {
    // Yes opens the player's download URL; No carries no action and only closes the box.
    msg::ButtonInfo yes{getText("Yes"), [this] { ui::services().openUrl(model_.getPlayerUrl()); }, true};
    msg::ButtonInfo no{getText("No"), {}, false};
    msg::showChoice(GetHWND(), yes, no, getText("MSGBox_noice"), getText("download_error_tip2"));
}

void CMainFrame::onApkProgress(uint64_t downloaded, uint64_t total) {
    std::wstring text = ui::apkProgressText(getText("progress_downloading_label2"), currentGameName_, currentApp_,
                                            model_.apps().size(), downloaded, total, ui::currentLanguageForms());
    setText(L"apkinstallprogresslabel", text);
    setBar(pm_, L"apkinstallprogressbar", ui::apkBarValue(ui::apkPercent(downloaded, total)));
}

void CMainFrame::onApkInstalling() {
    setText(L"apkinstallprogresslabel", ui::textWithName("Label_installingapp_waiting", currentGameName_));
    // apkTimerId_ is set only when the timer was actually created; a zero id tells OnDestroy and
    // onApkInstallTick that there is nothing to kill.
    if (GetHWND() && GetHWND()->setTimer(kApkTimerId, kApkTimerPeriodMs)) apkTimerId_ = kApkTimerId;
}

void CMainFrame::onApkInstallTick() {
    // nextApkInstallStep returns the next step and whether to stop; the stored step is also the
    // bar's value.
    ui::ApkInstallTick tick = ui::nextApkInstallStep(apkInstallStepCounter);
    apkInstallStepCounter = tick.step;
    if (tick.stop) {
        // At the stop the timer is killed but the counter keeps its last step.
        if (apkTimerId_ && GetHWND()) GetHWND()->killTimer(apkTimerId_);
        apkTimerId_ = 0;
    }
    setBar(pm_, L"apkinstallprogressbar", apkInstallStepCounter);
}
