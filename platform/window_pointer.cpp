// WindowPointer. Sections: construction, capture and hover, raw input, the window's state.
#include "platform/window_pointer.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

// A resting pointer may tremble this far without restarting the hover delay.
constexpr int kHoverSlack = 2;

bool isEdge(HitArea a) { return a != HitArea::Client && a != HitArea::Caption; }

Cursor edgeCursor(HitArea a) {
    switch (a) {
        case HitArea::Left:
        case HitArea::Right: return Cursor::SizeWE;
        case HitArea::Top:
        case HitArea::Bottom: return Cursor::SizeNS;
        case HitArea::TopLeft:
        case HitArea::BottomRight: return Cursor::SizeNWSE;
        case HitArea::TopRight:
        case HitArea::BottomLeft: return Cursor::SizeNESW;
        default: return Cursor::Arrow;
    }
}

uint32_t buttonBit(MouseButton b) {
    switch (b) {
        case MouseButton::Left: return keystate::LeftButton;
        case MouseButton::Right: return keystate::RightButton;
        case MouseButton::Middle: return keystate::MiddleButton;
    }
    return 0;
}

}  // namespace

WindowPointer::WindowPointer(PointerHost& host, bool doubleClicks)
    : host_(host), doubleClicks_(doubleClicks), self_(std::make_shared<WindowPointer*>(this)) {}

WindowPointer::~WindowPointer() { *self_ = nullptr; }

bool WindowPointer::send(Message message, Point p, uint32_t keyState) {
    WindowEvent e;
    e.message = message;
    e.point = p;
    e.keyState = keyState;
    return host_.sendPointerMessage(e);
}

// ---- capture and hover ----

void WindowPointer::setCapture() {
    if (captured_) return;
    captured_ = true;
    // While a button is held the pointer is ours already; only a capture without one needs a grab.
    if (heldButtons_ == 0) grabbed_ = host_.grabPointer(true);
}

void WindowPointer::releaseCapture() {
    if (!captured_) return;
    captured_ = false;
    if (grabbed_) {
        grabbed_ = false;
        host_.grabPointer(false);
    }
    // Inside a message the leave waits until that message is done, so it never arrives in the middle of it.
    if (host_.handlingMessage())
        leaveCheckPending_ = true;
    else
        releaseAfterInput();
}

void WindowPointer::messageDone() {
    if (!leaveCheckPending_) return;
    leaveCheckPending_ = false;
    releaseAfterInput();
}

void WindowPointer::releaseAfterInput() {
    if (heldButtons_ != 0 || captured_ || !pointerOutside_) return;
    pointerOutside_ = false;
    if (inside_) leave();
}

void WindowPointer::leave() {
    inside_ = false;
    cancelHover();
    send(Message::MouseLeave, lastPoint_, 0);
}

void WindowPointer::trackHover(uint32_t delayMs) {
    if (!inside_) return;
    hoverDelay_ = std::max<uint32_t>(delayMs, 1);
    restartHover(lastPoint_);
}

void WindowPointer::restartHover(Point p) {
    cancelHover();
    hoverAnchor_ = p;
    auto self = self_;
    hoverTimer_ = host_.addTimer(hoverDelay_, [self] {
        WindowPointer* pointer = *self;
        if (pointer) pointer->hoverElapsed();
    });
}

void WindowPointer::hoverElapsed() {
    host_.removeTimer(hoverTimer_);  // one-shot; this closure is gone now
    hoverTimer_ = 0;
    if (!inside_ || !host_.acceptsInput()) return;
    send(Message::MouseHover, lastPoint_, heldButtons_);
}

void WindowPointer::cancelHover() {
    if (hoverTimer_ == 0) return;
    host_.removeTimer(hoverTimer_);
    hoverTimer_ = 0;
}

void WindowPointer::updateCursor(Point p) {
    auto self = self_;
    HitArea area = host_.hitTest(p);
    if (gone(self)) return;
    if (isEdge(area)) {
        host_.setCursor(host_.canResize() ? edgeCursor(area) : Cursor::Arrow);
        return;
    }
    if (area == HitArea::Caption) {
        host_.setCursor(Cursor::Arrow);
        return;
    }
    bool handled = send(Message::SetCursor, p, heldButtons_);
    if (gone(self)) return;
    if (!handled) host_.setCursor(Cursor::Arrow);
}

// ---- raw input ----

void WindowPointer::motion(Point p, uint32_t keyState) {
    auto self = self_;
    bool within = host_.clientArea().contains(p);
    lastPoint_ = p;
    if (heldButtons_ != 0 || captured_) {
        pointerOutside_ = !within;
    } else if (!within) {
        // Without a button or capture the pointer cannot move outside and still reach us: it has left.
        if (inside_) leave();
        return;
    }
    uint32_t ks = (keyState & kModifierBits) | heldButtons_;
    if (!inside_ && within) {
        inside_ = true;
        send(Message::MouseEnter, p, ks);
        if (gone(self)) return;
    }
    if (heldButtons_ == 0 && !captured_) {
        updateCursor(p);
        if (gone(self)) return;
    }
    if (hoverTimer_ != 0 &&
        (std::abs(p.x - hoverAnchor_.x) > kHoverSlack || std::abs(p.y - hoverAnchor_.y) > kHoverSlack))
        restartHover(p);
    send(Message::MouseMove, p, ks);
}

void WindowPointer::crossing(bool enter, Crossing mode, Point p, uint32_t keyState) {
    // Our own capture grab moves the pointer nowhere.
    if (grabbed_ && mode != Crossing::Normal) return;
    if (enter) {
        if (mode == Crossing::Grab) return;
        pointerOutside_ = false;
        if (!inside_ && host_.clientArea().contains(p)) motion(p, keyState);
        return;
    }
    if (mode == Crossing::Grab) {
        // Someone else holds the pointer now (a desktop drag, a modal dialog). Its release goes to them and
        // no fresh leave reaches us when they let go, so the pointer counts as gone now.
        auto self = self_;
        heldButtons_ = 0;
        pointerOutside_ = false;
        if (captured_) {
            captured_ = false;
            send(Message::CaptureLost, lastPoint_, 0);
            if (gone(self)) return;
        }
        if (inside_) leave();
        return;
    }
    if (heldButtons_ != 0 || captured_) {
        pointerOutside_ = true;  // the leave waits for the release
        return;
    }
    if (inside_) leave();
}

void WindowPointer::button(MouseButton button, bool press, Point p, uint32_t keyState, uint32_t time) {
    auto self = self_;
    uint32_t bit = buttonBit(button);
    uint32_t modifiers = keyState & kModifierBits;
    lastPoint_ = p;

    if (press) {
        if (button == MouseButton::Left && heldButtons_ == 0 && !captured_) {
            HitArea area = host_.hitTest(p);
            if (gone(self)) return;
            bool drag = area == HitArea::Caption || (isEdge(area) && host_.canResize());
            if (drag) {
                // The desktop moves or sizes the window; the press and its release are not ours.
                cancelHover();
                lastClickValid_ = false;
                if (area == HitArea::Caption)
                    host_.beginMoveDrag(button, p, time);
                else
                    host_.beginResizeDrag(area, button, p, time);
                return;
            }
        }
        if (!inside_ && host_.clientArea().contains(p)) {
            inside_ = true;
            send(Message::MouseEnter, p, modifiers | heldButtons_);
            if (gone(self)) return;
        }
        heldButtons_ |= bit;
        pointerOutside_ = false;
        Message m = Message::MButtonDown;
        if (button == MouseButton::Right) m = Message::RButtonDown;
        if (button == MouseButton::Left) {
            bool twice = doubleClicks_ && lastClickValid_ && time - lastClickTime_ <= host_.doubleClickTime() &&
                         std::abs(p.x - lastClickPoint_.x) <= host_.doubleClickDistance() &&
                         std::abs(p.y - lastClickPoint_.y) <= host_.doubleClickDistance();
            m = twice ? Message::LButtonDblClk : Message::LButtonDown;
            lastClickValid_ = !twice;
            lastClickTime_ = time;
            lastClickPoint_ = p;
        }
        send(m, p, modifiers | heldButtons_);
        return;
    }

    // A release whose press we did not deliver (a desktop drag, another window's press) is not ours.
    if ((heldButtons_ & bit) == 0) return;
    heldButtons_ &= ~bit;
    pointerOutside_ = !host_.clientArea().contains(p);
    Message m = button == MouseButton::Left    ? Message::LButtonUp
                : button == MouseButton::Right ? Message::RButtonUp
                                               : Message::MButtonUp;
    bool handled = send(m, p, modifiers | heldButtons_);
    if (gone(self)) return;
    if (button == MouseButton::Right && !handled) {
        send(Message::ContextMenu, p, modifiers | heldButtons_);
        if (gone(self)) return;
    }
    releaseAfterInput();
}

void WindowPointer::wheel(int delta, Point p, uint32_t keyState) {
    if (delta == 0) return;
    WindowEvent e;
    e.message = Message::MouseWheel;
    e.point = p;
    e.keyState = (keyState & kModifierBits) | heldButtons_;
    e.wheelDelta = delta;
    host_.sendPointerMessage(e);
}

void WindowPointer::grabBroken() {
    heldButtons_ = 0;
    grabbed_ = false;
    if (!captured_) return;
    captured_ = false;
    send(Message::CaptureLost, lastPoint_, 0);
}

// ---- the window's state ----

void WindowPointer::windowHidden() {
    heldButtons_ = 0;
    if (captured_) releaseCapture();
    if (inside_) leave();
}

void WindowPointer::windowDisabled() {
    // Nothing may stay half-pressed or hovered in a window that no longer hears the mouse.
    heldButtons_ = 0;
    pointerOutside_ = false;
    if (captured_) {
        captured_ = false;
        if (grabbed_) host_.grabPointer(false);
        grabbed_ = false;
    }
    if (inside_) leave();
}

void WindowPointer::abandonCapture(bool releaseGrab) {
    if (grabbed_ && releaseGrab) host_.grabPointer(false);
    grabbed_ = captured_ = false;
}

}  // namespace platform
