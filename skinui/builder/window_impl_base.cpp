/*
 * A window base that ties the paint manager pm_ to its platform window. OnCreate initialises pm_,
 * builds the skin with CDialogBuilder using this object as the callback, applies the window
 * attributes the build set on pm_, and attaches the tree. HandleMessage routes each message
 * through the per-message hooks, then HandleCustomMessage, then pm_, then the default handler. The
 * base hooks mostly leave messages unhandled, so they reach pm_. Click notifications reach OnClick
 * through the notify map, and the caption buttons work by their control names. The accessibility
 * tree is republished after each paint and focus change, and OnFinalMessage undoes what OnCreate
 * registered with pm_.
 */
#include "skinui/builder/window_impl_base.h"

#include <cstdlib>

#include "common/log.h"
#include "platform/dialogs.h"
#include "skinui/builder/accessible_tree.h"
#include "skinui/core/control.h"
#include "skinui/core/mirroring.h"

namespace SkinUI {

// Sends "click" notifications to OnClick.
SKINUI_BEGIN_NOTIFY_MAP(WindowImplBase, CNotifyPump)
SKINUI_NOTIFY_TYPE(L"click", OnClick)
SKINUI_END_NOTIFY_MAP()

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() {
    // Close a window still open while the manager and this class are there to hear it.
    if (GetHWND()) GetHWND()->destroy();
}

void WindowImplBase::Notify(TNotifyMsg& msg) {
    // Dispatch through the notify map comes first; the accessibility update follows.
    NotifyPump(msg);
    // A focus that moves without a repaint still tells assistive technologies.
    if ((msg.sType == L"setfocus" || msg.sType == L"killfocus") && GetHWND()) PublishAccessibleTree(pm_);
}

// Pre-message filter registered in OnCreate. Only Return and Escape key presses go on to
// ResponseDefaultKeyEvent.
intptr_t WindowImplBase::MessageHandler(const platform::WindowEvent& event, bool&) {
    if (event.message != platform::Message::KeyDown) return 0;
    if (event.key != platform::Key::Return && event.key != platform::Key::Escape) return 0;
    return ResponseDefaultKeyEvent(event.key);
}

// The builder's callback for unknown tags; the base class creates none.
CControlUI* WindowImplBase::CreateControl(const std::wstring&) { return nullptr; }

// Buttons are recognised by name only; other names are ignored.
void WindowImplBase::OnClick(TNotifyMsg& msg) {
    if (!msg.pSender) return;
    std::wstring name = msg.pSender->GetName();
    if (name == L"closebtn") {
        Close(1);
    } else if (name == L"minbtn") {
        SendMessage(uimsg::kSysCommand, sc::kMinimize);
    } else if (name == L"maxbtn") {
        SendMessage(uimsg::kSysCommand, sc::kMaximize);
    } else if (name == L"restorebtn") {
        SendMessage(uimsg::kSysCommand, sc::kRestore);
    }
}

// Escape presses the close button when it can, and otherwise closes with 1, returning 1 either
// way. Return gives 0 and is not consumed.
intptr_t WindowImplBase::ResponseDefaultKeyEvent(platform::Key key) {
    if (key != platform::Key::Escape) return 0;
    if (!PressCloseButton()) Close(1);
    return 1;
}

bool WindowImplBase::PressCloseButton() {
    CControlUI* button = pm_.FindControl(L"closebtn");
    // False when the button is missing, hidden or disabled, or when Activate refuses.
    return button && button->IsVisible() && button->IsEnabled() && button->Activate();
}

intptr_t WindowImplBase::HandleMessage(const platform::WindowEvent& event, bool& handled) {
    // Preset to true; a hook or the switch default clears it to pass the message on.
    handled = true;
    intptr_t result = 0;
    if (event.message == uimsg::kCreate) {
        result = OnCreate(event, handled);
    } else if (event.message == uimsg::kSysCommand) {
        result = OnSysCommand(event, handled);
    } else {
        result = dispatchFrameMessage(event, handled);
    }
    if (handled) return result;
    result = HandleCustomMessage(event, handled);
    if (handled) return result;
    // When pm_ consumes a message, it stops here.
    if (pm_.MessageHandler(event, result)) {
        handled = true;
        // Whatever changed on the screen changed for assistive technologies too.
        if (event.message == platform::Message::Paint) PublishAccessibleTree(pm_);
        return result;
    }
    return CWindowWnd::HandleMessage(event, handled);
}

intptr_t WindowImplBase::dispatchFrameMessage(const platform::WindowEvent& event, bool& handled) {
    using platform::Message;
    switch (event.message) {
        case Message::Destroy: return OnDestroy(event, handled);
        case Message::Size: return OnSize(event, handled);
        case Message::SetFocus: return OnSetFocus(event, handled);
        case Message::KillFocus: return OnKillFocus(event, handled);
        case Message::Close: return OnClose(event, handled);
        case Message::KeyDown: return OnKeyDown(event, handled);
        case Message::Char: return OnChar(event, handled);
        case Message::MouseMove: return OnMouseMove(event, handled);
        case Message::LButtonDown: return OnLButtonDown(event, handled);
        case Message::LButtonUp: return OnLButtonUp(event, handled);
        case Message::MouseWheel: return OnMouseWheel(event, handled);
        case Message::MouseHover: return OnMouseHover(event, handled);
        // Messages without a hook go on unhandled.
        default: handled = false; return 0;
    }
}

// Undoes OnCreate's registrations, then detaches pm_ from the window.
void WindowImplBase::OnFinalMessage(platform::Window*) {
    pm_.RemovePreMessageFilter(this);
    pm_.RemoveNotifier(this);
    pm_.ReapObjects(pm_.GetRoot());
    pm_.RemoveAllTimers();
    pm_.Init(nullptr);
}

intptr_t WindowImplBase::OnCreate(const platform::WindowEvent&, bool& handled) {
    handled = true;
    // pm_ needs the window before building, so that the layout's Window attributes can apply.
    pm_.Init(GetHWND());
    pm_.AddPreMessageFilter(this);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(GetSkinFile(), this, &pm_);
    // A skin that cannot be built shows the markup error and ends the process with status 1.
    if (!root) {
        const CMarkupDocument& markup = builder.GetMarkup();
        std::wstring text =
            L"load resource errr. location:" + markup.GetLastErrorLocation() + L" msg:" + markup.GetLastErrorMessage();
        NLOG(L"%s", text);
        platform::messageBox(nullptr, text, L"SkinUI", platform::MessageIcon::Error);
        std::exit(1);
    }
    // Runs after the build, because the layout's Window attributes were stored in pm_ during it.
    applyWindowAttributes();
    // A window with an owner is announced as a dialog to assistive technologies.
    if (GetHWND()->owner()) platform::setAccessibleDialog(GetHWND(), true);
    pm_.AttachDialog(root);
    pm_.AddNotifier(this);
    // Subclass setup runs once the tree is attached.
    InitWindow();
    return 0;
}

void WindowImplBase::applyWindowAttributes() {
    platform::Window* window = GetHWND();
    SkinSize size = pm_.GetInitSize();
    // Resizes only when both sides are positive.
    if (size.cx > 0 && size.cy > 0) ResizeClient(size.cx, size.cy);
    SkinSize minimum = pm_.GetMinInfo(), maximum = pm_.GetMaxInfo();
    // Any positive limit sets both pairs, and a zero means that side is unset.
    if (minimum.cx > 0 || minimum.cy > 0 || maximum.cx > 0 || maximum.cy > 0) {
        window->setSizeLimits({minimum.cx, minimum.cy}, {maximum.cx, maximum.cy});
    }
    SkinSize round = pm_.GetRoundCorner();
    if (round.cx > 0 && round.cy > 0) window->setRoundCorners({round.cx, round.cy});
    if (pm_.GetOpacity() != 255) pm_.SetOpacity(pm_.GetOpacity());
    // A child window is never made layered.
    if (pm_.IsLayered() && (GetWindowStyle() & wndstyle::kChild) == 0) pm_.SetLayered(true);
    // Baseline for OnSize, which reacts only to changes of this state.
    maximized_ = window->sizeState() == platform::SizeState::Maximized;
}

intptr_t WindowImplBase::OnClose(const platform::WindowEvent& event, bool& handled) {
    handled = false;
    // Only a close whose lParam is kCloseFromDesktop is handled here; any other close proceeds.
    if (event.lParam != platform::kCloseFromDesktop || !GetHWND()) return 0;
    // A window waiting for its box leaves the answer to the box; any other does what its own close button
    // does, so the desktop's close cannot throw away what the button would have asked about.
    handled = !GetHWND()->isEnabled() || PressCloseButton();
    return 0;
}

intptr_t WindowImplBase::OnDestroy(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnSize(const platform::WindowEvent& event, bool& handled) {
    // The round corners stay with the platform window across resizes; what follows the size here is the
    // pair of maximise and restore buttons, whoever maximised the window.
    bool maximized = event.sizeState == platform::SizeState::Maximized;
    // Minimising is ignored, so going from maximised to minimised and back leaves the buttons as
    // they were.
    if (event.sizeState != platform::SizeState::Minimized && maximized != maximized_) {
        maximized_ = maximized;
        followMaximized(maximized);
    }
    handled = false;
    return 0;
}

void WindowImplBase::followMaximized(bool maximized) {
    CControlUI* maxButton = pm_.FindControl(L"maxbtn");
    // The "xx" names are tried when the plain names are missing; both buttons must be found.
    if (!maxButton) maxButton = pm_.FindControl(L"maxbtnxx");
    CControlUI* restoreButton = pm_.FindControl(L"restorebtn");
    if (!restoreButton) restoreButton = pm_.FindControl(L"restorebtnxx");
    if (!maxButton || !restoreButton) return;
    maxButton->SetVisible(!maximized);
    restoreButton->SetVisible(maximized);
}

intptr_t WindowImplBase::OnSetFocus(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnKillFocus(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnKeyDown(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnChar(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnSysCommand(const platform::WindowEvent& event, bool& handled) {
    handled = true;
    platform::Window* window = GetHWND();
    if (!window) return 0;
    switch (event.wParam) {
        // Sends a Close message, so OnClose's checks still apply.
        case sc::kClose: SendMessage(platform::Message::Close); break;
        case sc::kMinimize: window->minimize(); break;
        case sc::kMaximize: window->maximize(); break;
        case sc::kRestore: window->restore(); break;
        // Other commands go on unhandled.
        default: handled = false; break;
    }
    return 0;
}

intptr_t WindowImplBase::OnMouseMove(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnLButtonDown(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnLButtonUp(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnMouseWheel(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::OnMouseHover(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

intptr_t WindowImplBase::HandleCustomMessage(const platform::WindowEvent&, bool& handled) {
    handled = false;
    return 0;
}

platform::HitArea WindowImplBase::OnNcHitTest(platform::Point pt) {
    using platform::HitArea;
    platform::Window* window = GetHWND();
    if (!window) return HitArea::Client;
    platform::Rect client = window->clientRect();
    // A maximised window has no resize edges. Corners are tested before sides. For a size box of 4
    // on each side in a client area from 0 to 800, the point (2,2) gives TopLeft.
    if (window->sizeState() != platform::SizeState::Maximized) {
        SkinRect box = pm_.GetSizeBox();
        if (pt.y < client.top + box.top) {
            if (pt.x < client.left + box.left) return HitArea::TopLeft;
            if (pt.x > client.right - box.right) return HitArea::TopRight;
            return HitArea::Top;
        }
        if (pt.y > client.bottom - box.bottom) {
            if (pt.x < client.left + box.left) return HitArea::BottomLeft;
            if (pt.x > client.right - box.right) return HitArea::BottomRight;
            return HitArea::Bottom;
        }
        if (pt.x < client.left + box.left) return HitArea::Left;
        if (pt.x > client.right - box.right) return HitArea::Right;
    }
    // Its left and right are margins from the window's edges, which swap in a mirrored window.
    SkinRect caption = PaddingAsPlaced(pm_.GetCaptionRect());
    // Horizontal bounds are margins from the client edges; vertical bounds are used as they stand.
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        CControlUI* control = pm_.FindControl(pt);
        if (control) {
            std::wstring_view cls = control->GetClass();
            // Buttons, options and text in the caption stay clickable; any other control there
            // drags the window. A point with no control under it stays Client.
            if (!EqualsIgnoreCase(cls, L"Button") && !EqualsIgnoreCase(cls, L"Option") &&
                !EqualsIgnoreCase(cls, L"Text")) {
                return HitArea::Caption;
            }
        }
    }
    return HitArea::Client;
}

}  // namespace SkinUI
