// [events] of CPaintManagerUI: the window's messages turned into control events, the keyboard focus,
// capture, hover and tooltip, message filters and translators, and the message loop.
#include <algorithm>

#include "platform/main_loop.h"
#include "platform/system.h"
#include "skinui/core/control.h"
#include "skinui/core/paint_manager.h"
#include "skinui/resources/language_table.h"

namespace SkinUI {

namespace {

// The hover delay once a tooltip has been shown: the platform's usual initial tooltip delay.
constexpr uint32_t kTooltipInitialDelayMs = 500;

bool isMouseMessage(platform::Message m) {
    using platform::Message;
    switch (m) {
        case Message::MouseEnter:
        case Message::MouseMove:
        case Message::MouseLeave:
        case Message::MouseHover:
        case Message::LButtonDown:
        case Message::LButtonUp:
        case Message::LButtonDblClk:
        case Message::RButtonDown:
        case Message::RButtonUp:
        case Message::MButtonDown:
        case Message::MButtonUp:
        case Message::MouseWheel:
        case Message::ContextMenu:
        case Message::SetCursor: return true;  // it comes before the move to its point
        default: return false;
    }
}

}  // namespace

// Builds a control event from a platform event. A null control is ignored, so callers can pass a
// hover or press pointer they have just cleared. Synthesized events such as those from SetFocus
// and onClose carry a zero time, so they get the current tick count instead.
void CPaintManagerUI::sendEvent(CControlUI* control, int type, const platform::WindowEvent& from) {
    if (!control) return;
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = from.time ? from.time : platform::tickCount();
    // Only mouse messages have a meaningful point. Key, char and focus events get the last pointer
    // position recorded by MessageHandler.
    event.ptMouse = isMouseMessage(from.message) ? from.point : lastMousePos_;
    event.key = from.key;
    // Char messages carry the typed character. Every other message puts its key code here instead,
    // cast to a character.
    event.chKey = from.message == platform::Message::Char ? from.character : char32_t(from.key);
    event.wKeyState = from.keyState;
    // Only three event types carry extra data: the wheel delta in wParam, the context-menu point
    // split over wParam and lParam, and the IME preedit text in sText.
    if (type == UIEVENT_SCROLLWHEEL) {
        event.wParam = from.wheelDelta;
    } else if (type == UIEVENT_CONTEXTMENU) {
        event.wParam = from.point.x;
        event.lParam = from.point.y;
    } else if (type == UIEVENT_IMECOMPOSITION) {
        event.sText = from.text;
    }
    control->Event(event);
}

// Returns true when the message is handled, with the answer in result. The order is: record the
// pointer, consult the pre-filters, drain async notifications, then dispatch to the handlers. Key,
// char and IME messages return false even after a control saw them, so the platform's default
// handling still runs.
bool CPaintManagerUI::MessageHandler(const platform::WindowEvent& event, intptr_t& result) {
    NIMBARO_ASSERT_UI_THREAD();
    using platform::Message;
    result = 0;
    if (!window_) return false;
    if (isMouseMessage(event.message)) lastMousePos_ = event.point;

    // A copy: a filter may remove itself.
    std::vector<IMessageFilterUI*> filters = preMessageFilters_;
    // The first filter that sets handled wins. Its answer becomes the result, and later filters
    // and all controls never see the message.
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        intptr_t answer = filter->MessageHandler(event, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }

    // Async notifications are drained only after the filters, so a filter can still intercept the
    // wake-up message.
    if (event.message == uimsg::kAsyncNotify) {
        drainAsyncNotifications();
        return true;
    }
    switch (event.message) {
        case Message::Paint: onPaint(event); return true;
        // The focused control hears of the resize. The tree is marked for layout, which the next
        // paint performs. Layered windows repaint their whole surface.
        case Message::Size:
            if (focus_) sendEvent(focus_, UIEVENT_WINDOWSIZE, event);
            if (root_) root_->NeedUpdate();
            updateNeeded_ = true;
            if (layered_) Invalidate();
            return true;
        case Message::Timer: return onTimer(event);
        case Message::MouseMove: return onMouseMove(event);
        // Returns false even though controls were told, so the platform still handles the leave.
        case Message::MouseLeave: onMouseLeave(event); return false;
        case Message::MouseHover: onMouseHover(event); return true;
        case Message::LButtonDown: onButtonDown(event, UIEVENT_BUTTONDOWN); return true;
        case Message::LButtonDblClk: onButtonDown(event, UIEVENT_DBLCLICK); return true;
        case Message::LButtonUp: onButtonUp(event); return true;
        case Message::CaptureLost: {
            // The press ends without a release of ours: the target hears a release far outside itself,
            // so it clears its pressed state and does not take it for a click.
            CControlUI* target = eventClick_;
            eventClick_ = nullptr;
            platform::WindowEvent release = event;
            release.point = {-1, -1};
            release.message = Message::LButtonUp;
            sendEvent(target, UIEVENT_BUTTONUP, release);
            return true;
        }
        // A right press focuses the control under the pointer but neither captures the mouse nor
        // records it as pressed. A control owned by another manager is left to that manager.
        case Message::RButtonDown: {
            CControlUI* control = FindControl(event.point);
            if (!control || control->GetManager() != this) return false;
            control->SetFocus();
            sendEvent(control, UIEVENT_RBUTTONDOWN, event);
            return true;
        }
        case Message::ContextMenu: {
            CControlUI* control = FindControl(event.point);
            if (!control || control->GetManager() != this) return false;
            sendEvent(control, UIEVENT_CONTEXTMENU, event);
            return true;
        }
        case Message::MouseWheel: {
            CControlUI* control = FindControl(event.point);
            if (!control || control->GetManager() != this) return false;
            sendEvent(control, UIEVENT_SCROLLWHEEL, event);
            return true;
        }
        // Tab and arrow navigation is tried first. eventKey_ remembers the target, so the matching
        // KeyUp reaches the same control even if the focus moves in between.
        case Message::KeyDown:
            if (onKeyNavigation(event)) return true;
            if (!focus_) return false;
            eventKey_ = focus_;
            sendEvent(focus_, UIEVENT_KEYDOWN, event);
            return false;
        case Message::KeyUp: {
            // The key-up target is cleared before sending. A second KeyUp without a KeyDown then
            // reaches no control.
            CControlUI* target = eventKey_;
            eventKey_ = nullptr;
            if (!target) return false;
            sendEvent(target, UIEVENT_KEYUP, event);
            return false;
        }
        case Message::Char:
            if (!focus_) return false;
            sendEvent(focus_, UIEVENT_CHAR, event);
            return false;
        case Message::ImePreedit:
            if (!focus_) return false;
            sendEvent(focus_, UIEVENT_IMECOMPOSITION, event);
            return false;
        case Message::Close: onClose(); return false;
        case Message::SetCursor: return onSetCursor(event);
        default: return false;
    }
}

// The first move after tracking stops arms a hover notice. Once a tooltip has been shown the delay
// is 500 ms; otherwise it is hoverTime_, raised to at least 1, so a hoverTime_ of 0 waits 1 ms.
bool CPaintManagerUI::onMouseMove(const platform::WindowEvent& event) {
    if (!mouseTracking_) {
        window_->trackHover(tooltipShown_ ? kTooltipInitialDelayMs : uint32_t(std::max(hoverTime_, 1)));
        mouseTracking_ = true;
    }
    CControlUI* newHover = FindControl(event.point);
    // Over a control of another manager, the hover state stays as it was and the message is left
    // unhandled.
    if (newHover && newHover->GetManager() != this) return false;
    // The old control gets MOUSELEAVE before the new one gets MOUSEENTER. eventHover_ is cleared
    // first, so a handler that runs meanwhile sees no hovered control.
    if (newHover != eventHover_ && eventHover_) {
        CControlUI* old = eventHover_;
        eventHover_ = nullptr;
        sendEvent(old, UIEVENT_MOUSELEAVE, event);
        window_->hideTooltip();
    }
    if (newHover != eventHover_ && newHover) {
        eventHover_ = newHover;
        sendEvent(newHover, UIEVENT_MOUSEENTER, event);
    }
    // While a button is held the pressed control follows the pointer, wherever it is.
    if (eventClick_) {
        sendEvent(eventClick_, UIEVENT_MOUSEMOVE, event);
    } else if (eventHover_) {
        sendEvent(eventHover_, UIEVENT_MOUSEMOVE, event);
    }
    return true;
}

// Resetting the tracking flag makes the next move arm hover tracking again.
void CPaintManagerUI::onMouseLeave(const platform::WindowEvent& event) {
    window_->hideTooltip();
    mouseTracking_ = false;
    CControlUI* old = eventHover_;
    eventHover_ = nullptr;
    sendEvent(old, UIEVENT_MOUSELEAVE, event);
}

// The tooltip comes from whatever control is under the pointer now, while MOUSEHOVER goes to the
// recorded hover control. The text passes through ResolveText before it is shown. A
// tooltipMaxWidth_ of zero or less passes 0.
void CPaintManagerUI::onMouseHover(const platform::WindowEvent& event) {
    mouseTracking_ = false;
    CControlUI* hover = FindControl(event.point);
    if (!hover) return;
    if (eventHover_) sendEvent(eventHover_, UIEVENT_MOUSEHOVER, event);
    std::wstring tip = hover->GetToolTip();
    if (tip.empty()) return;
    ResolveText(tip);
    window_->showTooltip(tip, event.point, tooltipMaxWidth_ > 0 ? tooltipMaxWidth_ : 0);
    tooltipShown_ = true;
}

// Mouse use hides the focus ring, and the window is activated unless noactivate is set. The
// pressed control is recorded before SetFocus, so the check below can notice a change made during
// focus handling. Capture keeps the release coming here even outside the window.
void CPaintManagerUI::onButtonDown(const platform::WindowEvent& event, int type) {
    SetFocusVisible(false);
    if (!IsNoActivate() && !window_->hasFocus()) window_->focus();
    CControlUI* control = FindControl(event.point);
    if (!control || control->GetManager() != this) return;
    eventClick_ = control;
    control->SetFocus();
    SetCapture();
    // The focus change may have taken the control out of the window.
    if (eventClick_ != control) return;
    sendEvent(control, type, event);
}

// Capture is released first. The release goes to the pressed control wherever the pointer now is,
// and the pressed control is cleared only after its handler returns.
void CPaintManagerUI::onButtonUp(const platform::WindowEvent& event) {
    ReleaseCapture();
    CControlUI* target = eventClick_;
    if (!target) return;
    sendEvent(target, UIEVENT_BUTTONUP, event);
    eventClick_ = nullptr;
}

// Ends hover and press with synthesized leave and release events at the last pointer position, so
// no control keeps a hot or pressed look. If this window holds the keyboard focus, it passes to
// the owner window.
void CPaintManagerUI::onClose() {
    platform::WindowEvent last;
    last.message = platform::Message::MouseLeave;
    last.point = lastMousePos_;
    CControlUI* hover = eventHover_;
    eventHover_ = nullptr;
    sendEvent(hover, UIEVENT_MOUSELEAVE, last);
    CControlUI* click = eventClick_;
    eventClick_ = nullptr;
    last.message = platform::Message::LButtonUp;
    sendEvent(click, UIEVENT_BUTTONUP, last);
    SetFocus(nullptr);
    if (window_->hasFocus() && window_->owner()) window_->owner()->focus();
    window_->hideTooltip();
}

// Only controls flagged UIFLAG_SETCURSOR choose the cursor. Returning false leaves it to the
// platform default.
bool CPaintManagerUI::onSetCursor(const platform::WindowEvent& event) {
    CControlUI* control = FindControl(event.point);
    if (!control || control->GetManager() != this) return false;
    if ((control->GetControlFlags() & UIFLAG_SETCURSOR) == 0) return false;
    sendEvent(control, UIEVENT_SETCURSOR, event);
    return true;
}

// The old control loses focus with focus_ already null: first the KILLFOCUS event, then the
// "killfocus" notification. The new control must belong to this manager and be visible and
// enabled, otherwise focus stays null. Passing nullptr therefore just clears the focus. When the
// ring is visible, both the old and the new ring areas are repainted.
void CPaintManagerUI::SetFocus(CControlUI* control, bool focusWindow) {
    if (focusWindow && window_ && !window_->hasFocus() && control != focus_ && !IsNoActivate()) window_->focus();
    if (control == focus_) return;
    if (CControlUI* old = focus_) {
        if (focusVisible_) invalidateFocusRing();
        focus_ = nullptr;
        platform::WindowEvent from;
        sendEvent(old, UIEVENT_KILLFOCUS, from);
        SendNotify(old, L"killfocus");
        // A listener moved the focus meanwhile: that move stands.
        if (focus_) return;
    }
    if (!control || control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()) return;
    focus_ = control;
    if (focusVisible_) invalidateFocusRing();
    platform::WindowEvent from;
    sendEvent(control, UIEVENT_SETFOCUS, from);
    SendNotify(control, L"setfocus");
}

void CPaintManagerUI::SetCapture() {
    if (window_) window_->setCapture();
}

void CPaintManagerUI::ReleaseCapture() {
    if (window_) window_->releaseCapture();
}

bool CPaintManagerUI::IsCaptured() const { return window_ && window_->hasCapture(); }

// Null and duplicate filters are refused with false. MessageHandler consults filters in the order
// they were added.
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    if (!filter || std::find(preMessageFilters_.begin(), preMessageFilters_.end(), filter) != preMessageFilters_.end())
        return false;
    preMessageFilters_.push_back(filter);
    return true;
}

// Returns true only if the filter was present.
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    return std::erase(preMessageFilters_, filter) > 0;
}

bool CPaintManagerUI::AddTranslateAccelerator(ITranslateAccelerator* translator) {
    if (!translator || std::find(translators_.begin(), translators_.end(), translator) != translators_.end())
        return false;
    translators_.push_back(translator);
    return true;
}

bool CPaintManagerUI::RemoveTranslateAccelerator(ITranslateAccelerator* translator) {
    return std::erase(translators_, translator) > 0;
}

void CPaintManagerUI::MessageLoop() { platform::MainLoop::run(); }

// Only the manager whose window matches is consulted. Its translators are tried in the order they
// were added, from a copy, so one may remove itself while the loop runs. The search stops at the
// first matching manager, whatever its translators answer.
bool CPaintManagerUI::TranslateMessage(const platform::Window* window, const platform::WindowEvent& event) {
    if (!window) return false;
    for (CPaintManagerUI* manager : GetPaintManagers()) {
        if (manager->window_ != window) continue;
        std::vector<ITranslateAccelerator*> translators = manager->translators_;
        for (ITranslateAccelerator* translator : translators) {
            if (translator->TranslateAccelerator(event)) return true;
        }
        return false;
    }
    return false;
}

}  // namespace SkinUI
