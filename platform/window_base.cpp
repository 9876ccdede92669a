// WindowBase: what both window providers share. Sections: construction and dispatch, showing and state,
// geometry and appearance, pointer (the link to the window's WindowPointer), keyboard, frame (size, move,
// close, paint), tooltip, timers and posts.
#include "platform/window_base.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/accessible.h"

#include "platform/main_loop.h"
#include "platform/system.h"

namespace platform {
namespace {

WindowEvent makeEvent(Message m) {
    WindowEvent e;
    e.message = m;
    return e;
}

// True when the window object was deleted or destroyed during a dispatch.
bool gone(const std::shared_ptr<WindowBase*>& self) { return !*self || (*self)->isDestroyed(); }

}  // namespace

// Builds the shape as one-pixel rows and merges runs that share an inset. For each row, the
// distance d of its centre into a corner band gives an inset of rx - rx*sqrt(1-(d/ry)^2), rounded.
// The result is empty when the ellipse or the size has no extent. Example: size 10x10 with ellipse
// 4x4 gives rx = ry = 2; row 0 has centre 0.5, d 1.5 and t 0.75, so its inset is round(2 - 1.32) =
// 1.
std::vector<Rect> roundedRectRegion(Size size, Size ellipse) {
    std::vector<Rect> rows;
    if (ellipse.width <= 0 || ellipse.height <= 0 || size.width <= 0 || size.height <= 0) return rows;
    // The radii are clamped to half the size, so the inset can reach the middle but never pass it.
    double rx = std::min(ellipse.width, size.width) / 2.0;
    double ry = std::min(ellipse.height, size.height) / 2.0;
    for (int y = 0; y < size.height; ++y) {
        double centre = y + 0.5;
        double d = 0;
        if (centre < ry)
            d = ry - centre;
        else if (centre > size.height - ry)
            d = centre - (size.height - ry);
        int inset = 0;
        if (d > 0) {
            double t = d / ry;
            inset = int(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - t * t))));
        }
        // A row extends the previous rectangle only when that rectangle ends at this row with the
        // same inset. In the 10x10 example, rows 1 to 8 have inset 0 and become the single
        // rectangle 0,1,10,9.
        if (!rows.empty() && rows.back().left == inset && rows.back().bottom == y) {
            rows.back().bottom = y + 1;
            continue;
        }
        // A row whose two insets meet is left out, and the next row cannot merge across that gap.
        if (size.width - 2 * inset <= 0) continue;
        rows.push_back(Rect{inset, y, size.width - inset, y + 1});
    }
    return rows;
}

// self_ is a shared cell that points at this object. Callbacks and methods that may trigger a
// handler keep copies of it and find it null once the object is deleted. Inverted bounds are
// collapsed to zero width or height rather than rejected.
WindowBase::WindowBase(const WindowOptions& options, WindowHandler* handler)
    : handler_(handler),
      owner_(options.owner),
      self_(std::make_shared<WindowBase*>(this)),
      title_(options.title),
      bounds_(options.bounds),
      resizable_(options.resizable),
      translucent_(options.translucent),
      pointer_(pointerLink_, options.doubleClicks) {
    assert(handler && "a window needs a handler");
    if (bounds_.right < bounds_.left) bounds_.right = bounds_.left;
    if (bounds_.bottom < bounds_.top) bounds_.bottom = bounds_.top;
}

// Nulling the shared cell makes any timer or post already queued for this window find null and do
// nothing.
WindowBase::~WindowBase() {
    forgetAccessible(this);
    *self_ = nullptr;
    killAllTimers();
    pointer_.cancelHover();
}

// Stamps the time and calls the handler, holding a local copy of self_ so that deletion inside the
// handler can be detected. pointer_.messageDone runs only when the outermost dispatch returns, not
// after nested ones.
bool WindowBase::dispatch(WindowEvent& event) {
    NIMBARO_ASSERT_UI_THREAD();
    // Once teardown has started, only the Destroy message reaches the handler.
    if (destroying_ && event.message != Message::Destroy) return false;
    event.time = tickCount();
    auto self = self_;
    ++dispatchDepth_;
    bool handled = handler_->onMessage(*this, event);
    // The handler deleted the object, so no member is touched, not even the depth counter.
    if (!*self) return handled;
    --dispatchDepth_;
    if (dispatchDepth_ == 0) pointer_.messageDone();
    return handled;
}

// ---- showing and state ----

void WindowBase::show(bool activate) {
    if (destroying_) return;
    // A window that was hidden is invalidated when shown, so it receives a full Paint; showing a
    // visible window only calls nativeShow again.
    bool wasVisible = visible_;
    visible_ = true;
    nativeShow(activate);
    if (!wasVisible) invalidate();
}

void WindowBase::hide() {
    if (destroying_ || !visible_) return;
    auto self = self_;
    // pointer_ hears of the hide while visible_ is still true. It may dispatch messages whose
    // handler destroys or deletes the window, so the native hide happens only if the window is
    // still there.
    pointer_.windowHidden();
    if (gone(self)) return;
    visible_ = false;
    nativeHide();
}

void WindowBase::minimize() {
    if (!destroying_) nativeMinimize();
}

void WindowBase::maximize() {
    if (!destroying_) nativeMaximize();
}

void WindowBase::restore() {
    if (!destroying_) nativeRestore();
}

void WindowBase::setTopMost(bool topMost) {
    if (destroying_) return;
    topMost_ = topMost;
    nativeSetTopMost(topMost);
}

void WindowBase::setEnabled(bool enabled) {
    if (destroying_ || enabled_ == enabled) return;
    if (!enabled) {
        auto self = self_;
        // Disabling tells pointer_ before enabled_ changes; this may dispatch, so the window is
        // checked again afterwards. Enabling needs no such step.
        pointer_.windowDisabled();
        if (gone(self)) return;
    }
    enabled_ = enabled;
}

void WindowBase::focus() {
    if (destroying_ || !visible_) return;
    nativeFocus();
}

// destroying_ is set first, so reentrant calls and the guarded setters return at once. Then
// timers, hover and tooltip are stopped, capture is given up, and Destroy is dispatched while the
// native window still exists. After that the native window is destroyed and onFinalMessage
// follows. If the handler deletes the object during Destroy, nothing further runs.
void WindowBase::destroy() {
    if (destroying_) return;
    destroying_ = true;
    auto self = self_;
    killAllTimers();
    pointer_.cancelHover();
    if (tooltipVisible_) {
        tooltipVisible_ = false;
        nativeHideTooltip();
    }
    pointer_.abandonCapture(true);
    WindowEvent e = makeEvent(Message::Destroy);
    dispatch(e);
    if (!*self) return;
    if (!nativeGone_) nativeDestroy();
    nativeGone_ = true;
    finishDestroy();
}

// Teardown for a native window that is already gone. It follows destroy, except that nativeGone_
// is set up front, the tooltip is only marked hidden, abandonCapture gets false, and nativeDestroy
// is never called.
void WindowBase::feedNativeDestroyed() {
    if (destroying_) return;
    destroying_ = true;
    nativeGone_ = true;
    auto self = self_;
    killAllTimers();
    pointer_.cancelHover();
    tooltipVisible_ = false;
    pointer_.abandonCapture(false);
    WindowEvent e = makeEvent(Message::Destroy);
    dispatch(e);
    if (!*self) return;
    finishDestroy();
}

void WindowBase::finishDestroy() {
    visible_ = false;
    focused_ = false;
    // Last statement: the handler may delete this object.
    handler_->onFinalMessage(*this);
}

// ---- geometry and appearance ----

void WindowBase::setBounds(const Rect& screenRect) {
    // The rectangle is normalised, sent to the native side, and fed straight into feedConfigure,
    // so Size and Move go out at once. A later feedConfigure with the same rectangle and state
    // changes nothing.
    if (destroying_) return;
    Rect r = screenRect;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    nativeSetBounds(r);
    feedConfigure(r);
}

void WindowBase::setSizeLimits(Size minimum, Size maximum) {
    if (!destroying_) nativeSetSizeLimits(minimum, maximum);
}

void WindowBase::setTitle(const std::wstring& title) {
    if (destroying_) return;
    title_ = title;
    nativeSetTitle(title);
}

void WindowBase::setIcon(cairo_surface_t* image) {
    setIcons(image ? std::vector<cairo_surface_t*>{image} : std::vector<cairo_surface_t*>{});
}

// Only non-null Cairo image surfaces with positive width and height are passed on. A list made
// only of unusable surfaces therefore reaches nativeSetIcons empty, the same as an empty list.
void WindowBase::setIcons(const std::vector<cairo_surface_t*>& images) {
    if (destroying_) return;
    std::vector<cairo_surface_t*> usable;
    for (cairo_surface_t* image : images) {
        if (image && cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE &&
            cairo_image_surface_get_width(image) > 0 && cairo_image_surface_get_height(image) > 0) {
            usable.push_back(image);
        }
    }
    nativeSetIcons(usable);
}

void WindowBase::setTranslucent(bool translucent) {
    if (destroying_ || translucent_ == translucent) return;
    translucent_ = translucent;
    invalidate();
}

void WindowBase::setOpacity(uint8_t opacity) {
    if (destroying_) return;
    opacity_ = opacity;
    nativeSetOpacity(opacity);
}

void WindowBase::setRoundCorners(Size ellipse) {
    if (destroying_) return;
    roundEllipse_ = ellipse;
    applyShape();
}

void WindowBase::setInputArea(const Rect& area, Size ellipse) {
    if (destroying_) return;
    inputArea_ = area.empty() ? Rect{} : area;
    inputEllipse_ = ellipse;
    applyShape();
}

// Recomputes both regions from the current client size; it does nothing while minimized. The input
// region is the input area's rounded rows, shifted by the area's top-left corner. For example,
// area 10,10,110,60 with ellipse 0,0 gives no rows, so the single rectangle 10,10,110,60 is used
// instead. Without a compositor the visible region is replaced by the input region.
void WindowBase::applyShape() {
    if (destroying_ || sizeState_ == SizeState::Minimized) return;
    Rect c = clientRect();
    std::vector<Rect> visible = roundedRectRegion(Size{c.width(), c.height()}, roundEllipse_);
    std::vector<Rect> input = visible;
    if (!inputArea_.empty()) {
        input = roundedRectRegion(Size{inputArea_.width(), inputArea_.height()}, inputEllipse_);
        if (input.empty()) input.push_back(Rect{0, 0, inputArea_.width(), inputArea_.height()});
        for (Rect& row : input) {
            row = Rect{row.left + inputArea_.left, row.top + inputArea_.top, row.right + inputArea_.left,
                       row.bottom + inputArea_.top};
        }
        if (!isComposited()) visible = input;
    }
    nativeSetShape(visible, input);
}

void WindowBase::setCursor(Cursor cursor) {
    if (destroying_ || cursor == cursor_) return;
    cursor_ = cursor;
    nativeSetCursor(cursor);
}

// The rectangle is clipped to the client area, and nothing happens if nothing is left. For
// example, -5,-5,20,20 on a 100x50 window becomes 0,0,20,20.
void WindowBase::invalidate(const Rect& r) {
    if (destroying_) return;
    Rect c = clientRect();
    Rect clipped{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                 std::min(r.bottom, c.bottom)};
    if (clipped.empty()) return;
    nativeInvalidate(clipped);
}

// ---- pointer ----

void WindowBase::setCapture() {
    if (!destroying_) pointer_.setCapture();
}

void WindowBase::releaseCapture() { pointer_.releaseCapture(); }

void WindowBase::trackHover(uint32_t delayMs) {
    if (!destroying_) pointer_.trackHover(delayMs);
}

void WindowBase::feedMotion(Point p, uint32_t keyState) {
    if (acceptsInput()) pointer_.motion(p, keyState);
}

void WindowBase::feedCrossing(bool enter, Crossing mode, Point p, uint32_t keyState) {
    if (acceptsInput()) pointer_.crossing(enter, mode, p, keyState);
}

void WindowBase::feedButton(MouseButton button, bool press, Point p, uint32_t keyState, uint32_t time) {
    if (acceptsInput()) pointer_.button(button, press, p, keyState, time);
}

void WindowBase::feedWheel(int delta, Point p, uint32_t keyState) {
    if (acceptsInput()) pointer_.wheel(delta, p, keyState);
}

void WindowBase::feedGrabBroken() {
    if (!destroying_) pointer_.grabBroken();
}

// PointerLink carries pointer_'s requests to this window. Its messages go through dispatch, and
// the state it reports is read from the window's current fields.
bool WindowBase::PointerLink::sendPointerMessage(WindowEvent& event) { return window_.dispatch(event); }
bool WindowBase::PointerLink::windowDestroyed() const { return window_.destroying_; }
bool WindowBase::PointerLink::handlingMessage() const { return window_.dispatchDepth_ > 0; }
bool WindowBase::PointerLink::acceptsInput() const { return window_.acceptsInput(); }
Rect WindowBase::PointerLink::clientArea() const { return window_.clientRect(); }
HitArea WindowBase::PointerLink::hitTest(Point p) { return window_.handler_->hitTest(window_, p); }

// A resize drag is offered only for a window created resizable that is not maximized.
bool WindowBase::PointerLink::canResize() const {
    return window_.resizable_ && window_.sizeState_ != SizeState::Maximized;
}

void WindowBase::PointerLink::setCursor(Cursor cursor) { window_.setCursor(cursor); }
bool WindowBase::PointerLink::grabPointer(bool grab) { return window_.nativeGrabPointer(grab); }

// pointer_ works in client coordinates, but drags start from screen coordinates.
void WindowBase::PointerLink::beginMoveDrag(MouseButton button, Point p, uint32_t time) {
    window_.nativeBeginMoveDrag(button, window_.clientToScreen(p), time);
}

void WindowBase::PointerLink::beginResizeDrag(HitArea edge, MouseButton button, Point p, uint32_t time) {
    window_.nativeBeginResizeDrag(edge, button, window_.clientToScreen(p), time);
}

uint32_t WindowBase::PointerLink::doubleClickTime() const { return window_.doubleClickTime(); }
int WindowBase::PointerLink::doubleClickDistance() const { return window_.doubleClickDistance(); }

uint64_t WindowBase::PointerLink::addTimer(uint32_t periodMs, std::function<void()> tick) {
    return MainLoop::addTimer(periodMs, std::move(tick));
}

void WindowBase::PointerLink::removeTimer(uint64_t handle) { MainLoop::removeTimer(handle); }

// ---- keyboard ----

void WindowBase::feedKey(bool press, Key key, uint32_t keyState, bool composing) {
    if (!acceptsInput()) return;
    WindowEvent e = makeEvent(press ? Message::KeyDown : Message::KeyUp);
    // The native state is masked with kModifierBits, and the held buttons come from pointer_, so
    // key messages and pointer messages report the same buttons.
    e.keyState = (keyState & kModifierBits) | pointer_.heldButtons();
    e.key = key;
    e.imeComposing = composing;
    dispatch(e);
}

// Sends one Char per code point. Before each one the window is checked again, since a handler may
// destroy, delete or disable it partway through; the rest of the text is then dropped.
void WindowBase::feedText(const std::u32string& text) {
    auto self = self_;
    for (char32_t c : text) {
        if (gone(self) || !acceptsInput()) return;
        WindowEvent e = makeEvent(Message::Char);
        e.keyState = pointer_.heldButtons();
        e.character = c;
        dispatch(e);
    }
}

void WindowBase::feedPreedit(const std::wstring& text) {
    if (!acceptsInput()) return;
    WindowEvent e = makeEvent(Message::ImePreedit);
    e.text = text;
    dispatch(e);
}

void WindowBase::setTextInputArea(const Rect& r) {
    if (destroying_) return;
    textInputArea_ = r;
    nativeSetTextInputArea(r);
}

// ---- frame ----

void WindowBase::feedFocus(bool focused) {
    if (destroying_ || focused_ == focused) return;
    // focused_ changes before Activate, which is followed by SetFocus or KillFocus. If the window
    // is destroyed during Activate, the second message is never sent.
    focused_ = focused;
    auto self = self_;
    WindowEvent a = makeEvent(Message::Activate);
    a.active = focused;
    dispatch(a);
    if (gone(self)) return;
    WindowEvent f = makeEvent(focused ? Message::SetFocus : Message::KillFocus);
    dispatch(f);
}

void WindowBase::feedConfigure(const Rect& r) { feedFrame(r, sizeState_); }

void WindowBase::feedSizeState(SizeState state) { feedFrame(bounds_, state); }

// Size goes out when the width, height or state changed, and Move goes out when the top-left
// corner moved. For example, 0,0,640,480 to 10,10,650,490 gives Move only, while 0,0,640,480 to
// 0,0,800,480 gives Size only. The shape is reapplied before Size, and the whole window is
// invalidated after it unless the window was destroyed.
void WindowBase::feedFrame(const Rect& r, SizeState state) {
    if (destroying_ || (r == bounds_ && state == sizeState_)) return;
    auto self = self_;
    Rect old = bounds_;
    bool resized = old.width() != r.width() || old.height() != r.height() || state != sizeState_;
    bounds_ = r;
    sizeState_ = state;
    if (resized) {
        // Minimizing cancels a pending hover. applyShape then returns at once because sizeState_
        // already says Minimized.
        if (state == SizeState::Minimized) pointer_.cancelHover();
        applyShape();
        WindowEvent e = makeEvent(Message::Size);
        e.size = Size{r.width(), r.height()};
        e.sizeState = state;
        dispatch(e);
        if (gone(self)) return;
        invalidate();
    }
    if (old.left != r.left || old.top != r.top) {
        WindowEvent e = makeEvent(Message::Move);
        e.point = Point{r.left, r.top};
        dispatch(e);
    }
}

void WindowBase::feedCloseRequest() {
    if (destroying_) return;
    auto self = self_;
    WindowEvent e = makeEvent(Message::Close);
    e.lParam = kCloseFromDesktop;
    // An unhandled desktop Close destroys the window, but only if the handler did not already
    // destroy or delete it.
    bool handled = dispatch(e);
    if (gone(self)) return;
    if (!handled) destroy();
}

void WindowBase::feedPaint(cairo_t* cr, const Rect& dirty) {
    if (destroying_) return;
    WindowEvent e = makeEvent(Message::Paint);
    e.cairo = cr;
    e.rect = dirty;
    dispatch(e);
}

// ---- tooltip, timers, posts ----

void WindowBase::showTooltip(const std::wstring& text, Point clientAnchor, int maxWidth) {
    if (destroying_) return;
    tooltipText_ = text;
    tooltipVisible_ = true;
    nativeShowTooltip(text, clientToScreen(clientAnchor), maxWidth);
}

void WindowBase::hideTooltip() {
    if (!tooltipVisible_) return;
    tooltipVisible_ = false;
    nativeHideTooltip();
}

// Any timer with the same id is removed first, so setting it again restarts the period, and a zero
// period becomes 1 ms. The callback holds self_ rather than this, so a tick after deletion or
// during teardown does nothing. A zero handle means the loop refused, and nothing is stored.
bool WindowBase::setTimer(uint32_t id, uint32_t periodMs) {
    if (destroying_) return false;
    killTimer(id);
    auto self = self_;
    uint64_t handle = MainLoop::addTimer(std::max<uint32_t>(periodMs, 1), [self, id] {
        WindowBase* w = *self;
        if (!w || w->destroying_) return;
        WindowEvent e = makeEvent(Message::Timer);
        e.wParam = intptr_t(id);
        w->dispatch(e);
    });
    if (handle == 0) return false;
    timers_[id] = handle;
    return true;
}

void WindowBase::killTimer(uint32_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    MainLoop::removeTimer(it->second);
    timers_.erase(it);
}

void WindowBase::killAllTimers() {
    for (auto& [id, handle] : timers_) MainLoop::removeTimer(handle);
    timers_.clear();
}

// Nothing is queued once teardown has begun. The queued call checks self_ again, so a post that
// runs after the window was deleted or started destroying is dropped.
void WindowBase::post(Message message, intptr_t wParam, intptr_t lParam) {
    if (destroying_) return;
    auto self = self_;
    MainLoop::post([self, message, wParam, lParam] {
        WindowBase* w = *self;
        if (!w || w->destroying_) return;
        WindowEvent e = makeEvent(message);
        e.wParam = wParam;
        e.lParam = lParam;
        w->dispatch(e);
    });
}

}  // namespace platform
