/*
 * Implements the installer's message box window. Each box disables its owner for as long as it
 * lives and registers itself in a process-wide set, so closeOwnedBy can destroy every box of a
 * window that is going away. Callers fill a box through the IMessageBox methods, and SetContent
 * makes the box taller when the text wraps. A button click re-enables the owner, hides the box,
 * runs the button's action and then asks the box to close; the final message deletes the object,
 * and the destructor takes it out of the set.
 */
#include "ui/message_box_window.h"

#include <algorithm>
#include <set>
#include <vector>

#include "skinui/controls/label.h"
#include "skinui/core/container.h"
#include "ui/box_panel.h"
#include "ui/message_boxes.h"
#include "ui/selection_ui.h"

namespace msg {

namespace {

constexpr const wchar_t* kFace = L"微软雅黑";

// Every box alive, so an owner going away can take its boxes with it. UI thread.
std::set<MessageBoxWindow*>& liveBoxes() {
    // Function-local static, created on first use.
    static std::set<MessageBoxWindow*> boxes;
    return boxes;
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(platform::Window* owner, std::wstring layoutPath)
    : owner_(owner), layoutPath_(std::move(layoutPath)) {
    // The owner stays disabled until enableOwner runs on a click or on close.
    if (owner_) owner_->setEnabled(false);
    liveBoxes().insert(this);
}

MessageBoxWindow::~MessageBoxWindow() {
    // Removed here so the set never holds a deleted box.
    liveBoxes().erase(this);
    shownContents().erase(content_);
}

void MessageBoxWindow::closeOwnedBy(platform::Window* owner) {
    if (!owner) return;
    // Boxes are collected first because destroying a box can delete it and erase it from the set,
    // which must not happen while the set is being walked.
    std::vector<MessageBoxWindow*> owned;
    for (MessageBoxWindow* box : liveBoxes())
        if (box->owner_ == owner) owned.push_back(box);
    for (MessageBoxWindow* box : owned) {
        // A box may already be gone by now, since destroying one box can take others with it.
        if (!liveBoxes().count(box)) continue;
        // The owner is cleared before destroying, so enableOwner during teardown leaves the
        // departing owner alone.
        box->owner_ = nullptr;
        if (box->GetHWND()) box->GetHWND()->destroy();
    }
}

void MessageBoxWindow::InitWindow() {
    ui::roundBoxPanel(pm_);
    pm_.SetDefaultFont(kFace, 12, false, false, false, true);
    // Fonts 0 to 3 run from size 12 to 18 in steps of 2.
    for (int id = 0; id < 4; ++id) pm_.AddFont(id, kFace, 12 + 2 * id, false, false, false, true);
}

void MessageBoxWindow::SetIcon(const std::wstring& path) {
    SkinUI::CControlUI* icon = pm_.FindControl(L"msgiconimage");
    // A non-empty path only sets the image; the icon and the text width stay as the layout has
    // them.
    if (!path.empty()) {
        if (icon) icon->SetBkImage(path);
        return;
    }
    if (icon) icon->SetVisible(false);
    if (SkinUI::CControlUI* text = pm_.FindControl(L"descriptlabel")) text->SetAttribute(L"width", L"340");
}

void MessageBoxWindow::SetTitle(const std::wstring& text) {
    if (SkinUI::CControlUI* title = pm_.FindControl(L"titlelabel")) title->SetText(text);
    if (GetHWND()) GetHWND()->setTitle(text);
}

void MessageBoxWindow::SetContent(const std::wstring& text) {
    if (SkinUI::CControlUI* label = pm_.FindControl(L"descriptlabel")) {
        label->SetAttribute(L"align", L"center");
        label->SetAttribute(L"valign", L"vcenter");
        label->SetAttribute(L"multiline", L"true");
        label->SetAttribute(L"showhtml", L"true");
        label->SetText(text);
        growToFit(label);
    }
    content_ = text;
}

// The layout leaves the message one line; a longer message makes the box taller instead of being cut.
void MessageBoxWindow::growToFit(SkinUI::CControlUI* label) {
    SkinUI::CControlUI* root = pm_.FindControl(L"rootLayout");
    // Growth needs fixed widths on both the label and the root, and a window to resize; otherwise
    // the box keeps the layout's size.
    if (!root || !GetHWND() || label->GetFixedWidth() <= 0 || root->GetFixedWidth() <= 0) return;
    // The box's body is narrower than the label asks for: the text wraps at what is left of it.
    const SkinUI::SkinRect padding = label->GetPadding();
    // Example: a label of fixed width 360 inside a root of width 380 with padding 20 on each side
    // wraps at min(360, 380 − 40) = 340.
    const int width = std::min(label->GetFixedWidth(), root->GetFixedWidth() - padding.left - padding.right);
    // A height of 1 << 20 leaves the height effectively unbounded, so only the width limits the
    // measurement.
    const SkinUI::SkinSize bounds{width, 1 << 20};
    const int needed = label->EstimateSize(bounds).cy;
    std::wstring text = label->GetText();
    // Measuring a single "X" gives the height of one line; the real text is put back right after.
    label->SetText(L"X");
    const int oneLine = label->EstimateSize(bounds).cy;
    label->SetText(text);
    // Example: needed 60 and oneLine 20 give extra 40, so the root and the window both grow by 40
    // before the box is re-centred.
    const int extra = needed - oneLine;
    if (extra <= 0 || root->GetFixedHeight() <= 0) return;
    root->SetFixedHeight(root->GetFixedHeight() + extra);
    platform::Rect frame = GetHWND()->bounds();
    frame.bottom += extra;
    GetHWND()->setBounds(frame);
    CenterWindow();
}

void MessageBoxWindow::SetCloseCallback(std::function<void()> action) { closeAction_ = std::move(action); }

void MessageBoxWindow::AddButton(const ButtonInfo& info) {
    auto* bar = static_cast<SkinUI::CContainerUI*>(pm_.FindControl(L"bottombar"));
    // If "bottombar" is missing or is not a container, no button is added.
    if (!bar || !bar->GetInterface(L"Container")) return;
    auto* button = new CSelectionUI(info);
    bar->AddAt(button, bar->GetCount() - 1);
    // Return presses the yellow button, as a dialog's default.
    if (info.highlighted) pm_.SetFocus(button);
}

void MessageBoxWindow::Notify(SkinUI::TNotifyMsg& msg) {
    if (msg.sType == L"click" && msg.pSender) {
        if (msg.pSender->GetName() == L"closebtn") {
            // The title bar's close button re-enables the owner and runs the close callback; the
            // base Notify below still sees the click.
            enableOwner();
            if (closeAction_) closeAction_();
        } else if (auto* button = static_cast<CSelectionUI*>(msg.pSender->GetInterface(L"Selection"))) {
            enableOwner();
            if (GetHWND()) GetHWND()->hide();
            // The action may close windows; the close request below is only posted.
            std::function<void()> action = button->info().action;
            // The action runs from a copy, so it stays alive even if the action tears down the
            // button that holds it.
            if (action) action();
            Close(1);
        }
    }
    WindowImplBase::Notify(msg);
}

intptr_t MessageBoxWindow::OnClose(const platform::WindowEvent& event, bool& handled) {
    // Every route to closing the box re-enables the owner, not only the button clicks.
    enableOwner();
    return WindowImplBase::OnClose(event, handled);
}

void MessageBoxWindow::OnFinalMessage(platform::Window* window) {
    WindowImplBase::OnFinalMessage(window);
    // The object is deleted after the base class is done with it; nothing of it may be touched
    // after this.
    delete this;
}

void MessageBoxWindow::enableOwner() {
    if (owner_) owner_->setEnabled(true);
}

}  // namespace msg
