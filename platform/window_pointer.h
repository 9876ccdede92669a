#pragma once
// WindowPointer: the pointer half of a window's input as a state machine of its own. It keeps whether the
// pointer is inside, the buttons whose presses reached the handler, the capture and our pointer grab, the
// last click (for double clicks) and the hover delay, and it hands presses on the caption and the resize
// zones to the desktop as drags. Raw pointer input goes in; messages for the window's handler and requests
// to the platform come out through a PointerHost. WindowBase owns one; a host that records is enough to
// drive it without a window. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/window.h"

namespace platform {

// How a crossing came about. Grab: a grab elsewhere (a desktop move/resize drag, a modal dialog) took the
// pointer; no fresh leave follows when it ends, so it counts as leaving at once. Ungrab: that grab ended.
enum class Crossing { Normal, Grab, Ungrab };

enum class MouseButton { Left, Middle, Right };

// The keystate bits of modifier keys; the button bits of a message come from the pointer's own count.
inline constexpr uint32_t kModifierBits = keystate::Shift | keystate::Control | keystate::Alt;

// What the pointer machine needs of its window.
class PointerHost {
public:
    virtual ~PointerHost() = default;
    // Sends one message to the window's handler and returns its answer. The handler may destroy the
    // window, or delete it and the machine with it; the machine checks after every message.
    virtual bool sendPointerMessage(WindowEvent& event) = 0;
    // True once the window is destroyed.
    virtual bool windowDestroyed() const = 0;
    // True while a message is being handled.
    virtual bool handlingMessage() const = 0;
    // Not destroyed, enabled and visible.
    virtual bool acceptsInput() const = 0;
    virtual Rect clientArea() const = 0;
    // The handler's verdict on a client point. The handler may destroy the window meanwhile.
    virtual HitArea hitTest(Point p) = 0;
    // Resize zones resize only a resizable window that is not maximised.
    virtual bool canResize() const = 0;
    virtual void setCursor(Cursor cursor) = 0;
    // Grabs or releases the pointer; true when a grab was taken.
    virtual bool grabPointer(bool grab) = 0;
    // Hand the press at client point `p` to the desktop, which moves or sizes the window.
    virtual void beginMoveDrag(MouseButton button, Point p, uint32_t time) = 0;
    virtual void beginResizeDrag(HitArea edge, MouseButton button, Point p, uint32_t time) = 0;
    virtual uint32_t doubleClickTime() const = 0;
    virtual int doubleClickDistance() const = 0;
    // A repeating timer, as MainLoop's: a handle (0 on failure); removing it destroys `tick` at once.
    virtual uint64_t addTimer(uint32_t periodMs, std::function<void()> tick) = 0;
    virtual void removeTimer(uint64_t handle) = 0;
};

class WindowPointer {
public:
    // `doubleClicks`: a second press soon after the first, close to it, is LButtonDblClk.
    WindowPointer(PointerHost& host, bool doubleClicks);
    ~WindowPointer();
    WindowPointer(const WindowPointer&) = delete;
    WindowPointer& operator=(const WindowPointer&) = delete;

    // ---- raw input, in client coordinates, while the window accepts input ----
    void motion(Point p, uint32_t keyState);
    void crossing(bool enter, Crossing mode, Point p, uint32_t keyState);
    // A press on the caption or on a resize zone of a resizable window becomes a desktop drag: neither it
    // nor its release reaches the handler. A release whose press the handler did not get is dropped.
    void button(MouseButton button, bool press, Point p, uint32_t keyState, uint32_t time);
    void wheel(int delta, Point p, uint32_t keyState);
    // The platform broke our grab: held buttons are forgotten and a capture ends with CaptureLost.
    void grabBroken();

    // ---- the window's requests ----
    // Pointer messages keep coming while the pointer is outside. A grab of our own is taken only when no
    // button is held (while one is, the pointer is ours anyway).
    void setCapture();
    // Ends the capture. A leave the capture held back is sent now, or after the message being handled.
    void releaseCapture();
    // MouseHover once the pointer rests for `delayMs` inside the window.
    void trackHover(uint32_t delayMs);
    void cancelHover();

    // ---- the window's state ----
    // Hidden: buttons are forgotten, the capture ends and the pointer leaves.
    void windowHidden();
    // Disabled: the same, with the grab released and no message but the leave.
    void windowDisabled();
    // Going away: the capture and grab end without a message; `releaseGrab` asks the platform too.
    void abandonCapture(bool releaseGrab);
    // The outermost message was handled: a leave held back for it goes out now.
    void messageDone();

    bool inside() const { return inside_; }
    bool hasCapture() const { return captured_; }
    bool grabbed() const { return grabbed_; }
    // Keystate bits of the buttons whose presses reached the handler and are still held.
    uint32_t heldButtons() const { return heldButtons_; }
    bool hoverPending() const { return hoverTimer_ != 0; }

private:
    bool gone(const std::shared_ptr<WindowPointer*>& self) const { return !*self || host_.windowDestroyed(); }
    bool send(Message message, Point p, uint32_t keyState);
    void leave();
    void releaseAfterInput();
    void updateCursor(Point p);
    void restartHover(Point p);
    void hoverElapsed();

    PointerHost& host_;
    const bool doubleClicks_;
    // Shared with the hover timer: null once the machine is gone.
    std::shared_ptr<WindowPointer*> self_;

    bool inside_ = false;
    bool pointerOutside_ = false;  // seen outside while a button was held or the mouse captured
    uint32_t heldButtons_ = 0;     // keystate bits of presses delivered to the handler
    bool captured_ = false;
    bool grabbed_ = false;  // captured with a pointer grab of our own
    bool leaveCheckPending_ = false;
    Point lastPoint_{-1, -1};
    bool lastClickValid_ = false;
    uint32_t lastClickTime_ = 0;
    Point lastClickPoint_;
    uint64_t hoverTimer_ = 0;
    uint32_t hoverDelay_ = 0;
    Point hoverAnchor_;
};

}  // namespace platform
