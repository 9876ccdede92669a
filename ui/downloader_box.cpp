/*
 * Runs the exit confirmation and keeps the one open box in currentExitBox. showExitConfirm closes
 * any box still open, creates a new one, fills in its texts and button images, shows it centered
 * and disables the owner; the box's onClosed enables and shows the owner again when its window
 * goes. "Yes" hides the box and the owner, sends the cancel event at once and quits the services,
 * while the other buttons only close the box. OnFinalMessage runs onClosed and then deletes the
 * box, so nothing may use a box after its window is gone.
 */
#include "ui/downloader_box.h"

#include "model/downloader_model.h"
#include "skinui/core/control.h"
#include "skinui/resources/language_table.h"
#include "ui/box_panel.h"
#include "ui/ui_services.h"

namespace {
// Compared before it is cleared in the destructor and in onClosed, so an older box that closes
// late leaves a newer one recorded.
DownloaderBox* currentExitBox = nullptr;
}

SKINUI_BEGIN_NOTIFY_MAP(DownloaderBox, WindowImplBase)
SKINUI_NOTIFY_NAME(L"click", L"btnLeft", onConfirmExit)
SKINUI_NOTIFY_NAME(L"click", L"btnRight", onCloseBox)
SKINUI_NOTIFY_NAME(L"click", L"btnSure", onCloseBox)
SKINUI_END_NOTIFY_MAP()

DownloaderBox::DownloaderBox(platform::Window* owner, DownloaderModel& model) : owner_(owner), model_(model) {}

void DownloaderBox::InitWindow() { ui::roundBoxPanel(pm_); }

DownloaderBox::~DownloaderBox() {
    if (currentExitBox == this) currentExitBox = nullptr;
}

DownloaderBox* DownloaderBox::current() { return currentExitBox; }

void DownloaderBox::closeOwnedBy(platform::Window* owner) {
    DownloaderBox* box = currentExitBox;
    if (!box || !owner || box->owner_ != owner) return;
    // Owner and onClosed are cleared before the window is destroyed, so the box neither enables
    // nor shows an owner that is going away.
    box->owner_ = nullptr;
    box->onClosed = nullptr;
    currentExitBox = nullptr;
    if (box->GetHWND()) box->GetHWND()->destroy();
}

void DownloaderBox::onConfirmExit(SkinUI::TNotifyMsg&) {
    if (GetHWND()) GetHWND()->hide();
    // The installer is leaving: the main window must not come back when this box's window goes.
    onClosed = nullptr;
    // Sent at once: the process ends right after.
    model_.sendEventNow(L"userCancel", model_.getOpenId());
    // With onClosed cleared above, closing the box does not bring the owner back before it is
    // hidden and minimized below.
    Close(1);
    if (owner_) {
        owner_->hide();
        owner_->minimize();
    }
    ui::services().quit();
}

void DownloaderBox::onCloseBox(SkinUI::TNotifyMsg&) { Close(1); }

void DownloaderBox::OnFinalMessage(platform::Window* window) {
    WindowImplBase::OnFinalMessage(window);
    if (onClosed) onClosed();
    // onClosed runs above while the object still exists; after this line the box is freed.
    delete this;
}

void showExitConfirm(platform::Window* owner, DownloaderModel& model) {
    if (currentExitBox) {
        // The new box takes over the owner: the old one must not enable it when it goes.
        currentExitBox->onClosed = nullptr;
        currentExitBox->Close(1);
        currentExitBox = nullptr;
    }
    auto* box = new DownloaderBox(owner, model);
    currentExitBox = box;
    box->onClosed = [box, owner] {
        // An older box closing late must not forget the one open now.
        if (currentExitBox == box) currentExitBox = nullptr;
        if (!owner) return;
        owner->setEnabled(true);
        owner->show(true);
    };
    if (!box->Create(owner, L"", 0, 0)) return;

    auto setText = [box](const wchar_t* name, const std::wstring& text) {
        if (SkinUI::CControlUI* control = box->GetPaintManager().FindControl(name)) control->SetText(text);
    };
    setText(L"titlelabel", SkinUI::getText("MSGBox_noice"));
    setText(L"btnLeft", SkinUI::getText("Yes"));
    setText(L"btnRight", SkinUI::getText("No"));
    setText(L"btnSure", SkinUI::getText("Yes"));
    setText(L"descriptlabel", SkinUI::getText("MsgBox_exit"));
    auto setImages = [box](const wchar_t* name, const std::wstring& file) {
        SkinUI::CControlUI* button = box->GetPaintManager().FindControl(name);
        if (!button) return;
        button->SetAttribute(L"normalimage", L"file='" + file + L"' source='0,0,100,32'");
        button->SetAttribute(L"hotimage", L"file='" + file + L"' source='100,0,200,32'");
        button->SetAttribute(L"pushedimage", L"file='" + file + L"' source='200,0,300,32'");
    };
    setImages(L"btnLeft", L"button_box_cancel.png");
    setImages(L"btnRight", L"button_box_hot.png");
    if (box->GetHWND()) box->GetHWND()->setTitle(SkinUI::getText("MSGBox_noice"));
    // Return answers with the yellow button, as a dialog's default.
    if (SkinUI::CControlUI* yellow = box->GetPaintManager().FindControl(L"btnRight")) yellow->SetFocus();

    box->CenterWindow();
    box->ShowWindow(true, true);
    // The owner is disabled only after the box is shown; onClosed enables it again.
    if (owner) owner->setEnabled(false);
}
