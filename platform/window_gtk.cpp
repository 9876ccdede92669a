// The GTK 3 window provider: an undecorated, app-paintable GtkWindow per window, its input translated by
// WindowBase. Sections: text, key mapping, the window class (construction, signals, native requests),
// provider functions.
#include "platform/window_gtk.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/accessible.h"
#include "platform/utf8.h"
#include "platform/window_base.h"

namespace platform::gtk {

// ---- text ----

std::string toUtf8(const std::wstring& text) { return wideToUtf8(text); }

// A null pointer gives an empty string without reaching the converter, so onPreeditChanged can
// pass a preedit string that GTK left unset.
std::wstring fromUtf8(const char* text) { return text ? utf8ToWide(text) : std::wstring(); }

namespace {

// One string serves two purposes: g_set_prgname before GTK starts, and gdk_set_program_class once
// it has. A menu entry that names the class has to change along with it.
constexpr const char* kWindowClass = "nimbaro-installer";

// ---- key mapping ----

Key namedKey(guint keyval) {
    // Keypad and main-block forms of a key map to the same Key, and so do left and right
    // modifiers, with Meta counted as Alt. Handlers therefore never tell them apart.
    switch (keyval) {
        case GDK_KEY_BackSpace: return Key::Backspace;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
        case GDK_KEY_KP_Tab: return Key::Tab;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: return Key::Return;
        case GDK_KEY_Escape: return Key::Escape;
        case GDK_KEY_space:
        case GDK_KEY_KP_Space: return Key::Space;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left: return Key::Left;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: return Key::Up;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right: return Key::Right;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: return Key::Down;
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home: return Key::Home;
        case GDK_KEY_End:
        case GDK_KEY_KP_End: return Key::End;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up: return Key::PageUp;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down: return Key::PageDown;
        case GDK_KEY_Insert:
        case GDK_KEY_KP_Insert: return Key::Insert;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete: return Key::Delete;
        case GDK_KEY_Shift_L:
        case GDK_KEY_Shift_R: return Key::Shift;
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R: return Key::Control;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R:
        case GDK_KEY_Meta_L:
        case GDK_KEY_Meta_R: return Key::Alt;
        case GDK_KEY_Menu: return Key::Menu;
        default: break;
    }
    // F1 to F12 are mapped by their offset from F1, so GDK_KEY_F5 gives Key::F1 plus 4.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return Key(uint32_t(Key::F1) + (keyval - GDK_KEY_F1));
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return Key('0' + (keyval - GDK_KEY_KP_0));
    // Upper-casing first makes a and A one key. For 'q' (0x71) the upper form is 0x51, which
    // equals GDK_KEY_Q, and Key(0x51) is returned.
    guint upper = gdk_keyval_to_upper(keyval);
    if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) return Key(upper);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return Key(keyval);
    // Everything else, including non-Latin letters and punctuation, is Other. keyOf then retries
    // through the keymap.
    return Key::Other;
}

// Letters and digits keep their code whatever the layout: a key that gives no Latin symbol is looked up in
// the first layout group, as shortcuts expect.
Key keyOf(const GdkEventKey* e) {
    // Named and Latin keys are settled from the keyval alone. Only an Other result goes on to the
    // hardware keycode lookup.
    Key k = namedKey(e->keyval);
    if (k != Key::Other) return k;
    guint keyval = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(e->window));
    // The lookup uses group 0 and passes only the Shift bit of the state. On a non-Latin layout,
    // the key in a letter's position then yields the group-0 Latin letter, so Control shortcuts
    // still match. Masking out Control and Alt keeps them from changing the level chosen.
    if (gdk_keymap_translate_keyboard_state(keymap, e->hardware_keycode, GdkModifierType(e->state & GDK_SHIFT_MASK),
                                            0, &keyval, nullptr, nullptr, nullptr))
        return namedKey(keyval);
    // When the keymap cannot translate the keycode, the key stays Other.
    return Key::Other;
}

// Only Shift, Control, Alt (MOD1) and the first three buttons carry over. Every other modifier bit
// is dropped.
uint32_t keyStateOf(guint state) {
    uint32_t ks = 0;
    if (state & GDK_SHIFT_MASK) ks |= keystate::Shift;
    if (state & GDK_CONTROL_MASK) ks |= keystate::Control;
    if (state & GDK_MOD1_MASK) ks |= keystate::Alt;
    if (state & GDK_BUTTON1_MASK) ks |= keystate::LeftButton;
    if (state & GDK_BUTTON2_MASK) ks |= keystate::MiddleButton;
    if (state & GDK_BUTTON3_MASK) ks |= keystate::RightButton;
    return ks;
}

// The names come from the CSS cursor set that gdk_cursor_new_from_name looks up in the theme. The
// return after the switch covers a value outside the enumerators.
const char* cursorName(Cursor c) {
    switch (c) {
        case Cursor::Arrow: return "default";
        case Cursor::Hand: return "pointer";
        case Cursor::IBeam: return "text";
        case Cursor::Wait: return "wait";
        case Cursor::Progress: return "progress";
        case Cursor::Cross: return "crosshair";
        case Cursor::SizeWE: return "ew-resize";
        case Cursor::SizeNS: return "ns-resize";
        case Cursor::SizeNWSE: return "nwse-resize";
        case Cursor::SizeNESW: return "nesw-resize";
        case Cursor::SizeAll: return "move";
        case Cursor::NotAllowed: return "not-allowed";
    }
    return "default";
}

// Every area not listed, BottomRight among them, gives the south-east edge.
GdkWindowEdge edgeOf(HitArea a) {
    switch (a) {
        case HitArea::TopLeft: return GDK_WINDOW_EDGE_NORTH_WEST;
        case HitArea::Top: return GDK_WINDOW_EDGE_NORTH;
        case HitArea::TopRight: return GDK_WINDOW_EDGE_NORTH_EAST;
        case HitArea::Left: return GDK_WINDOW_EDGE_WEST;
        case HitArea::Right: return GDK_WINDOW_EDGE_EAST;
        case HitArea::BottomLeft: return GDK_WINDOW_EDGE_SOUTH_WEST;
        case HitArea::Bottom: return GDK_WINDOW_EDGE_SOUTH;
        default: return GDK_WINDOW_EDGE_SOUTH_EAST;
    }
}

// GDK numbers the buttons 1 left, 2 middle and 3 right. onButton maps them back using the same
// numbers.
int gtkButton(MouseButton b) {
    switch (b) {
        case MouseButton::Left: return 1;
        case MouseButton::Middle: return 2;
        case MouseButton::Right: return 3;
    }
    return 1;
}

// Prefers the monitor holding the realised window, then the primary monitor, then monitor 0. The
// result is null without a default display.
GdkMonitor* monitorFor(GtkWidget* widget) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    GdkWindow* gw = widget ? gtk_widget_get_window(widget) : nullptr;
    if (gw) return gdk_display_get_monitor_at_window(display, gw);
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    return m ? m : gdk_display_get_monitor(display, 0);
}

// ---- the window ----

class GtkProviderWindow final : public WindowBase {
public:
    // Builds and realises the GTK window at once, so a GdkWindow exists before the first show for
    // cursors, grabs and the input method.
    GtkProviderWindow(const WindowOptions& options, WindowHandler* handler);
    // teardown frees only what is still set and clears each pointer. After nativeDestroy or
    // onDestroy, a second run finds the widget, input method and tooltip already gone.
    ~GtkProviderWindow() override { teardown(); }

    WindowProvider provider() const override { return WindowProvider::Gtk; }
    // Decided once in the constructor, from the screen as it was at that moment.
    bool isComposited() const override { return composited_; }
    // Null once teardown has run. nativeWindow hands this result to callers, such as an owned
    // window's constructor.
    GtkWindow* gtkWindow() const { return widget_ ? GTK_WINDOW(widget_) : nullptr; }
    GtkWidget* widget() const { return widget_; }

protected:
    void nativeShow(bool activate) override;
    void nativeHide() override { gtk_widget_hide(widget_); }
    // Destroying runs teardown, which disconnects our handlers before gtk_widget_destroy. The
    // destroy signal therefore reaches onDestroy only when GTK destroys the window on its own.
    void nativeDestroy() override { teardown(); }
    void nativeSetBounds(const Rect& r) override;
    void nativeMinimize() override { gtk_window_iconify(gtkWindow()); }
    void nativeMaximize() override { gtk_window_maximize(gtkWindow()); }
    void nativeRestore() override;
    void nativeSetTopMost(bool topMost) override { gtk_window_set_keep_above(gtkWindow(), topMost); }
    void nativeFocus() override;
    void nativeSetSizeLimits(Size minimum, Size maximum) override;
    void nativeSetTitle(const std::wstring& title) override {
        gtk_window_set_title(gtkWindow(), toUtf8(title).c_str());
    }
    void nativeSetIcons(const std::vector<cairo_surface_t*>& images) override;
    // GTK takes 0.0 to 1.0, so 255 becomes fully opaque and 128 about 0.502.
    void nativeSetOpacity(uint8_t opacity) override { gtk_widget_set_opacity(widget_, opacity / 255.0); }
    void nativeSetShape(const std::vector<Rect>& visible, const std::vector<Rect>& input) override;
    void nativeSetCursor(Cursor cursor) override;
    // The Rect's right and bottom become GTK's width and height. The repaint comes later through
    // onDraw.
    void nativeInvalidate(const Rect& r) override {
        gtk_widget_queue_draw_area(widget_, r.left, r.top, r.width(), r.height());
    }
    bool nativeGrabPointer(bool grab) override;
    // The drag gets the screen point and event time of the press that feedButton received, so the
    // window manager can take over the held button.
    void nativeBeginMoveDrag(MouseButton button, Point screen, uint32_t time) override {
        gtk_window_begin_move_drag(gtkWindow(), gtkButton(button), screen.x, screen.y, time);
    }
    void nativeBeginResizeDrag(HitArea edge, MouseButton button, Point screen, uint32_t time) override {
        gtk_window_begin_resize_drag(gtkWindow(), edgeOf(edge), gtkButton(button), screen.x, screen.y, time);
    }
    void nativeShowTooltip(const std::wstring& text, Point screenAnchor, int maxWidth) override;
    void nativeHideTooltip() override {
        if (tooltip_) gtk_widget_hide(tooltip_);
    }
    // Coordinates are relative to the widget's GdkWindow, which onRealize made the input method's
    // client window. The input method places its candidate list from this area.
    void nativeSetTextInputArea(const Rect& r) override {
        GdkRectangle area{r.left, r.top, r.width(), r.height()};
        gtk_im_context_set_cursor_location(im_, &area);
    }
    // Read from GtkSettings, replacing WindowBase's fixed 400 ms and 4 px.
    uint32_t doubleClickTime() const override;
    int doubleClickDistance() const override;

private:
    // Each handler is connected with this object as user data, so teardown can drop them all with
    // one disconnect-by-data call per instance.
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static void onDestroy(GtkWidget*, gpointer self);
    static gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer self);
    static gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer self);
    static gboolean onCrossing(GtkWidget*, GdkEventCrossing* e, gpointer self);
    static gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer self);
    static gboolean onKey(GtkWidget*, GdkEventKey* e, gpointer self);
    static gboolean onFocus(GtkWidget*, GdkEventFocus* e, gpointer self);
    static gboolean onGrabBroken(GtkWidget*, GdkEvent*, gpointer self);
    static void onRealize(GtkWidget*, gpointer self);
    static gboolean onMap(GtkWidget*, GdkEvent*, gpointer self);
    static void onCommit(GtkIMContext*, const gchar* text, gpointer self);
    static void onPreeditChanged(GtkIMContext* im, gpointer self);

    void teardown();
    void applyCursor();
    void present();
    static gboolean onFocusRefused(gpointer self);

    // Owned top-level widget. teardown destroys it, or onDestroy clears it when GTK destroyed it
    // first.
    GtkWidget* widget_ = nullptr;
    // Our own reference from gtk_im_multicontext_new, released in teardown.
    GtkIMContext* im_ = nullptr;
    // Created on the first nativeShowTooltip and reused after that. It is a popup kept above this
    // window.
    GtkWidget* tooltip_ = nullptr;
    GtkWidget* tooltipLabel_ = nullptr;
    bool composited_ = false;
    bool collecting_ = false;  // commits during a key press wait until its KeyDown was sent
    // Text committed by the input method while collecting_ is set, handed out by onKey after the
    // key's own message.
    std::u32string collected_;
    // True while the input method shows a non-empty preedit string. onKey reports keys as
    // composing from it.
    bool preedit_ = false;
    // Set by nativeFocus before the window is mapped. onMap clears it and presents the window.
    bool focusOnMap_ = false;
    guint focusCheck_ = 0;  // timeout that asks for attention when the window manager kept the focus elsewhere
};

GtkProviderWindow::GtkProviderWindow(const WindowOptions& options, WindowHandler* handler)
    : WindowBase(options, handler) {
    // The top-level widget comes from newAccessibleWindow. teardown pairs it with
    // forgetAccessible.
    widget_ = newAccessibleWindow(this);
    GtkWindow* win = GTK_WINDOW(widget_);
    // No decorations: caption and resize borders are hit-tested by WindowBase's pointer machine,
    // which starts the native drags itself.
    gtk_window_set_decorated(win, FALSE);
    gtk_widget_set_app_paintable(widget_, TRUE);
    gtk_window_set_title(win, toUtf8(options.title).c_str());
    if (!options.taskbar) {
        gtk_window_set_skip_taskbar_hint(win, TRUE);
        gtk_window_set_skip_pager_hint(win, TRUE);
    }
    // nativeWindow returns null for no owner or a non-GTK owner. Such a window gets no transient
    // parent, and the dialog flag then changes nothing.
    if (GtkWindow* owner = nativeWindow(options.owner)) {
        gtk_window_set_transient_for(win, owner);
        // A box: the desktop keeps it over its owner, with the look and keys of a dialog.
        if (options.dialog) {
            gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_DIALOG);
            gtk_window_set_modal(win, TRUE);
        }
    }

    // Without a compositor an RGBA window shows black where it is transparent: keep the default visual then.
    GdkScreen* screen = gtk_widget_get_screen(widget_);
    GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
    // Both conditions are needed. Without them composited_ stays false, and onDraw paints the
    // theme background even for a translucent window.
    if (rgba && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(widget_, rgba);
        composited_ = true;
    }

    // Without these masks the widget would not receive the input signals connected below.
    // GDK_STRUCTURE_MASK brings configure and window-state events.
    gtk_widget_add_events(widget_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                       GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_FOCUS_CHANGE_MASK |
                                       GDK_STRUCTURE_MASK);
    Rect b = bounds();
    // GTK refuses a width or height below 1, so an empty bounds Rect becomes 1×1. Both the default
    // size and the current size are set before the first show.
    gtk_window_set_default_size(win, std::max(b.width(), 1), std::max(b.height(), 1));
    gtk_window_resize(win, std::max(b.width(), 1), std::max(b.height(), 1));
    gtk_window_move(win, b.left, b.top);

    // Every handler takes this object as data, which teardown and onDestroy rely on to disconnect
    // them together.
    g_signal_connect(widget_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(widget_, "configure-event", G_CALLBACK(onConfigure), this);
    g_signal_connect(widget_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(widget_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(widget_, "destroy", G_CALLBACK(onDestroy), this);
    g_signal_connect(widget_, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(widget_, "button-press-event", G_CALLBACK(onButton), this);
    // One handler serves press and release, telling them apart by event type. The crossing, key
    // and focus pairs below work the same way.
    g_signal_connect(widget_, "button-release-event", G_CALLBACK(onButton), this);
    g_signal_connect(widget_, "enter-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(widget_, "leave-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(widget_, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(widget_, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(widget_, "key-release-event", G_CALLBACK(onKey), this);
    g_signal_connect(widget_, "focus-in-event", G_CALLBACK(onFocus), this);
    g_signal_connect(widget_, "focus-out-event", G_CALLBACK(onFocus), this);
    g_signal_connect(widget_, "grab-broken-event", G_CALLBACK(onGrabBroken), this);
    g_signal_connect(widget_, "realize", G_CALLBACK(onRealize), this);
    g_signal_connect(widget_, "map-event", G_CALLBACK(onMap), this);

    // The multicontext follows the user's chosen input method module. Its commit and preedit
    // signals feed text to WindowBase.
    im_ = gtk_im_multicontext_new();
    g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);
    g_signal_connect(im_, "preedit-changed", G_CALLBACK(onPreeditChanged), this);

    // Realising now runs onRealize before the constructor returns. The input method's client
    // window, the window-manager functions and the cursor are then in place before any show.
    gtk_widget_realize(widget_);
}

// The order matters. The focus timeout goes first so onFocusRefused never runs on a freed object.
// The input method is detached before its last reference is dropped. Widget handlers are
// disconnected before destruction so onDestroy is not re-entered. markNativeGone comes last.
void GtkProviderWindow::teardown() {
    if (focusCheck_) {
        g_source_remove(focusCheck_);
        focusCheck_ = 0;
    }
    if (tooltip_) {
        gtk_widget_destroy(tooltip_);
        tooltip_ = tooltipLabel_ = nullptr;
    }
    if (im_) {
        g_signal_handlers_disconnect_by_data(im_, this);
        gtk_im_context_set_client_window(im_, nullptr);
        g_object_unref(im_);
        im_ = nullptr;
    }
    // Runs before the widget is destroyed, while the widget still exists.
    forgetAccessible(this);
    if (widget_) {
        g_signal_handlers_disconnect_by_data(widget_, this);
        gtk_widget_destroy(widget_);
        widget_ = nullptr;
    }
    markNativeGone();
}

// ---- signals ----

void GtkProviderWindow::onRealize(GtkWidget* widget, gpointer self) {
    auto* w = static_cast<GtkProviderWindow*>(self);
    // The input method needs the GdkWindow to place its popups. Until realize there is none, which
    // is why this waits for the signal.
    gtk_im_context_set_client_window(w->im_, gtk_widget_get_window(widget));
    // A fixed-size window must not offer the desktop's resize and maximise, which it would only fight.
    if (!w->resizable())
        gdk_window_set_functions(gtk_widget_get_window(widget),
                                 GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
    // A cursor chosen before realize could not be set then (applyCursor found no GdkWindow), so it
    // is applied now.
    w->applyCursor();
}

gboolean GtkProviderWindow::onMap(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<GtkProviderWindow*>(self);
    // The flag is consumed once, so a later remap does not steal focus again.
    if (w->focusOnMap_) {
        w->focusOnMap_ = false;
        w->present();
    }
    // FALSE lets GTK's own map handling continue.
    return FALSE;
}

gboolean GtkProviderWindow::onDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* w = static_cast<GtkProviderWindow*>(self);
    GdkRectangle clip;
    // An empty clip leaves nothing to paint. TRUE still stops GTK's default drawing.
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
    cairo_save(cr);
    // SOURCE with zero alpha replaces the pixels instead of blending, leaving the window fully
    // transparent. A translucent window without a compositor gets the theme background instead of
    // black.
    if (w->translucent() && w->composited_) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
    } else {
        gtk_render_background(gtk_widget_get_style_context(widget), cr, 0, 0, gtk_widget_get_allocated_width(widget),
                              gtk_widget_get_allocated_height(widget));
    }
    // Restored before feedPaint, so the handler receives the context with its default operator.
    cairo_restore(cr);
    // GDK's x, y, width, height becomes left, top, right, bottom: a clip of {10, 20, 30, 40} gives
    // Rect{10, 20, 40, 60}.
    w->feedPaint(cr, Rect{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height});
    return TRUE;
}

gboolean GtkProviderWindow::onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
    // A configure of {100, 50, 640, 480} feeds Rect{100, 50, 740, 530} as the screen bounds.
    static_cast<GtkProviderWindow*>(self)->feedConfigure(Rect{e->x, e->y, e->x + e->width, e->y + e->height});
    return FALSE;  // GTK still has to allocate the new size
}

gboolean GtkProviderWindow::onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self) {
    // Focus, fullscreen, tiling and other state bits are ignored. Only iconify and maximise
    // changes are reported.
    if (!(e->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED))) return FALSE;
    SizeState s = SizeState::Restored;
    // Iconified wins when both bits are set. A maximised window that is minimised reports
    // Minimized, and on restore reports Maximized again because the bit is still set.
    if (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) s = SizeState::Minimized;
    else if (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) s = SizeState::Maximized;
    static_cast<GtkProviderWindow*>(self)->feedSizeState(s);
    return FALSE;
}

gboolean GtkProviderWindow::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkProviderWindow*>(self)->feedCloseRequest();
    return TRUE;  // the handler decides; unhandled, WindowBase destroys
}

void GtkProviderWindow::onDestroy(GtkWidget*, gpointer self) {
    // Only a destruction we did not ask for gets here (ours disconnects first).
    auto* w = static_cast<GtkProviderWindow*>(self);
    // Nothing of ours may run on the dying widget after this.
    g_signal_handlers_disconnect_by_data(w->widget_, w);
    // Cleared first so teardown does not destroy a widget that GTK is already destroying.
    w->widget_ = nullptr;
    w->teardown();
    // Comes after teardown, so providers already see nativeGone when Destroy is dispatched.
    w->feedNativeDestroyed();
}

gboolean GtkProviderWindow::onMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
    // floor rather than truncation maps -0.5 to -1, so a point just left of or above the window
    // stays outside the client area.
    static_cast<GtkProviderWindow*>(self)->feedMotion(Point{int(std::floor(e->x)), int(std::floor(e->y))},
                                                      keyStateOf(e->state));
    return TRUE;
}

gboolean GtkProviderWindow::onButton(GtkWidget*, GdkEventButton* e, gpointer self) {
    // Double clicks are told apart by WindowBase from the press times; GTK's own 2/3-press events are extra.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    MouseButton b;
    switch (e->button) {
        case 1: b = MouseButton::Left; break;
        case 2: b = MouseButton::Middle; break;
        case 3: b = MouseButton::Right; break;
        // Buttons beyond the third, such as side buttons, are swallowed without a message.
        default: return TRUE;
    }
    static_cast<GtkProviderWindow*>(self)->feedButton(b, e->type == GDK_BUTTON_PRESS,
                                                      Point{int(std::floor(e->x)), int(std::floor(e->y))},
                                                      keyStateOf(e->state), e->time);
    return TRUE;
}

gboolean GtkProviderWindow::onCrossing(GtkWidget*, GdkEventCrossing* e, gpointer self) {
    // Moving into a child GdkWindow of our own is still inside the window. Reporting it would send
    // a leave while the pointer has not left.
    if (e->detail == GDK_NOTIFY_INFERIOR) return TRUE;
    Crossing mode;
    switch (e->mode) {
        case GDK_CROSSING_NORMAL:
        case GDK_CROSSING_TOUCH_BEGIN:
        case GDK_CROSSING_TOUCH_END: mode = Crossing::Normal; break;
        case GDK_CROSSING_GRAB:
        case GDK_CROSSING_GTK_GRAB: mode = Crossing::Grab; break;
        case GDK_CROSSING_UNGRAB:
        case GDK_CROSSING_GTK_UNGRAB: mode = Crossing::Ungrab; break;
        default: return TRUE;  // state changes and device switches move no pointer
    }
    static_cast<GtkProviderWindow*>(self)->feedCrossing(e->type == GDK_ENTER_NOTIFY, mode,
                                                        Point{int(std::floor(e->x)), int(std::floor(e->y))},
                                                        keyStateOf(e->state));
    return TRUE;
}

gboolean GtkProviderWindow::onScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    int delta = 0;
    // One discrete notch is kWheelNotch, with positive meaning up.
    if (e->direction == GDK_SCROLL_UP) delta = kWheelNotch;
    else if (e->direction == GDK_SCROLL_DOWN) delta = -kWheelNotch;
    else if (e->direction == GDK_SCROLL_SMOOTH) delta = int(std::lround(-e->delta_y * kWheelNotch));
    static_cast<GtkProviderWindow*>(self)->feedWheel(delta, Point{int(std::floor(e->x)), int(std::floor(e->y))},
                                                     keyStateOf(e->state));
    return TRUE;
}

gboolean GtkProviderWindow::onKey(GtkWidget*, GdkEventKey* e, gpointer self) {
    auto* w = static_cast<GtkProviderWindow*>(self);
    // feedKey can destroy the window. The shared reference shows afterwards whether the object
    // still exists.
    auto ref = w->selfRef();
    bool press = e->type == GDK_KEY_PRESS;
    // Taken before filtering, because the filter can end a composition and clear preedit_.
    bool composingBefore = w->preedit_;
    // The input method sees the key first, but what it commits goes out after the key's own message.
    w->collecting_ = true;
    w->collected_.clear();
    // Commits raised inside this call land in collected_ rather than going straight to feedText.
    bool filtered = gtk_im_context_filter_keypress(w->im_, e);
    w->collecting_ = false;
    std::u32string text = std::move(w->collected_);
    // Moving out of a std::u32string leaves it in a valid but unspecified state, so it is cleared
    // explicitly for the next key.
    w->collected_.clear();
    // When the input method neither filtered nor committed, the character comes from the keyval.
    // Control or Alt chords produce no text, so shortcuts type nothing, and key releases never
    // produce any.
    if (!filtered && press && text.empty() && !(e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
        gunichar c = gdk_keyval_to_unicode(e->keyval);
        // Keys without a character give 0 from gdk_keyval_to_unicode. Backspace gives 0x08 and
        // Delete gives 0x7F. All of these are rejected, as is every control code below 0x20.
        if (c >= 0x20 && c != 0x7F) text.push_back(c);
    }
    // Composing counts if preedit was active before or after the key, so the key that confirms a
    // composition is still flagged.
    w->feedKey(press, keyOf(e), keyStateOf(e->state), composingBefore || w->preedit_);
    // The text is dropped if the KeyDown handler destroyed or began destroying the window.
    if (!*ref || w->isDestroyed()) return TRUE;
    if (!text.empty()) w->feedText(text);
    return TRUE;
}

gboolean GtkProviderWindow::onFocus(GtkWidget*, GdkEventFocus* e, gpointer self) {
    auto* w = static_cast<GtkProviderWindow*>(self);
    if (e->in) {
        gtk_im_context_focus_in(w->im_);
        // Clears the attention hint that onFocusRefused may have raised.
        gtk_window_set_urgency_hint(w->gtkWindow(), FALSE);
    } else {
        gtk_im_context_focus_out(w->im_);
    }
    w->feedFocus(e->in);
    // FALSE lets GTK's default focus handling run as well.
    return FALSE;
}

gboolean GtkProviderWindow::onGrabBroken(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkProviderWindow*>(self)->feedGrabBroken();
    return FALSE;
}

void GtkProviderWindow::onCommit(GtkIMContext*, const gchar* text, gpointer self) {
    auto* w = static_cast<GtkProviderWindow*>(self);
    const std::wstring wide = fromUtf8(text);
    // Each wchar_t is widened to one char32_t element. This gives code points where wchar_t is
    // 32-bit, as on Linux with glibc.
    const std::u32string chars(wide.begin(), wide.end());
    // Inside onKey's filter call the text waits. Outside it, for example when a composition
    // finishes by mouse, it is sent at once.
    if (w->collecting_) w->collected_ += chars;
    else w->feedText(chars);
}

void GtkProviderWindow::onPreeditChanged(GtkIMContext* im, gpointer self) {
    auto* w = static_cast<GtkProviderWindow*>(self);
    gchar* text = nullptr;
    gtk_im_context_get_preedit_string(im, &text, nullptr, nullptr);
    // Only a non-empty preedit counts as composing.
    w->preedit_ = text && *text;
    std::wstring wide = fromUtf8(text);
    g_free(text);
    // An empty string is sent as well, which is how the end of a composition reaches WindowBase.
    w->feedPreedit(wide);
}

// ---- native requests ----

void GtkProviderWindow::nativeShow(bool activate) {
    GtkWindow* win = gtkWindow();
    if (activate) {
        // Focus is requested before the show. For an unmapped window this sets focusOnMap_, so
        // onMap presents it as soon as it maps.
        nativeFocus();
        gtk_widget_show(widget_);
        return;
    }
    // Read when the window maps, which gtk_widget_show does at once for a top-level window.
    gtk_window_set_focus_on_map(win, FALSE);
    gtk_widget_show(widget_);
    // Switched back on at once, so later shows and presents take the focus by default.
    gtk_window_set_focus_on_map(win, TRUE);
}

void GtkProviderWindow::nativeFocus() {
    // Presenting a window that is not mapped yet only shows it and leaves the focus to a window manager,
    // which may not run: take the focus once the window is on the screen.
    if (gtk_widget_get_mapped(widget_)) present();
    else focusOnMap_ = true;
}

// A window manager with focus-stealing prevention ignores a present without a time, or with one older than
// the person's last input, as a later start's request is: stamp it with the X server's current time. A
// manager that refuses all the same gets an urgency hint (a blinking task bar entry), dropped on focus.
void GtkProviderWindow::present() {
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    GdkWindow* gw = gtk_widget_get_window(widget_);
    // Only X11 windows get a server timestamp. On other backends the present goes out with
    // GDK_CURRENT_TIME.
    if (gw && GDK_IS_X11_WINDOW(gw)) time = gdk_x11_get_server_time(gw);
#endif
    gtk_window_present_with_time(gtkWindow(), time);
    // Only one check is pending at a time. A second present within the 500 ms reuses it.
    if (!focusCheck_) focusCheck_ = g_timeout_add(500, onFocusRefused, this);
}

gboolean GtkProviderWindow::onFocusRefused(gpointer self) {
    auto* w = static_cast<GtkProviderWindow*>(self);
    // Cleared before returning G_SOURCE_REMOVE, so teardown does not remove a source that GLib is
    // already dropping.
    w->focusCheck_ = 0;
    // The widget test covers a check that fires after onDestroy cleared widget_.
    if (w->widget_ && !gtk_window_is_active(w->gtkWindow())) gtk_window_set_urgency_hint(w->gtkWindow(), TRUE);
    return G_SOURCE_REMOVE;
}

void GtkProviderWindow::nativeSetBounds(const Rect& r) {
    gtk_window_move(gtkWindow(), r.left, r.top);
    // The position is applied before the size, and both sizes are kept at 1 or more, as in the
    // constructor.
    gtk_window_resize(gtkWindow(), std::max(r.width(), 1), std::max(r.height(), 1));
}

void GtkProviderWindow::nativeRestore() {
    // Uses the state WindowBase last recorded. From Restored neither call is made, and a minimised
    // window is only deiconified.
    if (sizeState() == SizeState::Minimized) gtk_window_deiconify(gtkWindow());
    if (sizeState() == SizeState::Maximized) gtk_window_unmaximize(gtkWindow());
}

void GtkProviderWindow::nativeSetSizeLimits(Size minimum, Size maximum) {
    GdkGeometry geometry{};
    int mask = 0;
    // Zero in both directions means no minimum. A minimum of {300, 0} becomes a hint of 300×1.
    if (minimum.width > 0 || minimum.height > 0) {
        geometry.min_width = std::max(minimum.width, 1);
        geometry.min_height = std::max(minimum.height, 1);
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (maximum.width > 0 || maximum.height > 0) {
        // An unset side of the maximum becomes G_MAXSHORT: a maximum of {0, 600} allows any width
        // up to 32767 and heights up to 600.
        geometry.max_width = maximum.width > 0 ? maximum.width : G_MAXSHORT;
        geometry.max_height = maximum.height > 0 ? maximum.height : G_MAXSHORT;
        mask |= GDK_HINT_MAX_SIZE;
    }
    // A null geometry widget applies the hints to the window as a whole.
    gtk_window_set_geometry_hints(gtkWindow(), nullptr, &geometry, GdkWindowHints(mask));
}

void GtkProviderWindow::nativeSetIcons(const std::vector<cairo_surface_t*>& images) {
    GList* pixbufs = nullptr;
    for (cairo_surface_t* image : images) {
        // Each image is copied by its own size. An image that fails to convert is skipped instead
        // of ending the list.
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(image, 0, 0, cairo_image_surface_get_width(image),
                                                        cairo_image_surface_get_height(image));
        if (pixbuf) pixbufs = g_list_append(pixbufs, pixbuf);
    }
    // GTK takes its own references to the pixbufs, so our list and its references are released
    // right after. An empty vector passes a null list, which clears the icons.
    gtk_window_set_icon_list(gtkWindow(), pixbufs);
    g_list_free_full(pixbufs, g_object_unref);
}

namespace {

// Null for no rows: the whole window.
cairo_region_t* regionOf(const std::vector<Rect>& rows) {
    // Null tells GTK to remove the shape and use the whole window.
    if (rows.empty()) return nullptr;
    cairo_region_t* region = cairo_region_create();
    for (const Rect& r : rows) {
        // Converts from left, top, right, bottom to cairo's x, y, width, height.
        cairo_rectangle_int_t rect{r.left, r.top, r.width(), r.height()};
        cairo_region_union_rectangle(region, &rect);
    }
    return region;
}

}  // namespace

void GtkProviderWindow::nativeSetShape(const std::vector<Rect>& visible, const std::vector<Rect>& input) {
    cairo_region_t* shown = regionOf(visible);
    cairo_region_t* taking = regionOf(input);
    // GTK does not take ownership of the regions, so both are destroyed below once applied.
    gtk_widget_shape_combine_region(widget_, shown);
    gtk_widget_input_shape_combine_region(widget_, taking);
    if (shown) cairo_region_destroy(shown);
    if (taking) cairo_region_destroy(taking);
}

// applyCursor reads cursor() rather than this argument.
void GtkProviderWindow::nativeSetCursor(Cursor) { applyCursor(); }

void GtkProviderWindow::applyCursor() {
    GdkWindow* gw = widget_ ? gtk_widget_get_window(widget_) : nullptr;
    // Before realize there is no GdkWindow. onRealize calls this again later.
    if (!gw) return;
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(gw), cursorName(cursor()));
    // A shape missing from the theme gives a null cursor, which means the default arrow.
    gdk_window_set_cursor(gw, c);  // a theme without the shape gives null: the default arrow
    if (c) g_object_unref(c);
}

bool GtkProviderWindow::nativeGrabPointer(bool grab) {
    GdkWindow* gw = gtk_widget_get_window(widget_);
    // Without a GdkWindow there is nothing to grab, and false is returned.
    if (!gw) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gw));
    if (!grab) {
        // Releasing reports false, which is the result for "not grabbed".
        gdk_seat_ungrab(seat);
        return false;
    }
    // owner_events TRUE still delivers events over our own windows to them normally. Only
    // GDK_GRAB_SUCCESS counts as grabbed.
    return gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr) ==
           GDK_GRAB_SUCCESS;
}

void GtkProviderWindow::nativeShowTooltip(const std::wstring& text, Point anchor, int maxWidth) {
    if (!tooltip_) {
        // A single popup window and label are created once and reused for every tip.
        tooltip_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_type_hint(GTK_WINDOW(tooltip_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_window_set_transient_for(GTK_WINDOW(tooltip_), gtkWindow());
        gtk_style_context_add_class(gtk_widget_get_style_context(tooltip_), "tooltip");
        tooltipLabel_ = gtk_label_new("");
        // Horizontal padding is 6 px, and the next line sets vertical padding to 4 px.
        for (auto setMargin : {gtk_widget_set_margin_start, gtk_widget_set_margin_end}) setMargin(tooltipLabel_, 6);
        for (auto setMargin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom}) setMargin(tooltipLabel_, 4);
        gtk_container_add(GTK_CONTAINER(tooltip_), tooltipLabel_);
        gtk_widget_show(tooltipLabel_);
    }
    GtkLabel* label = GTK_LABEL(tooltipLabel_);
    gtk_label_set_text(label, toUtf8(text).c_str());
    // Wrapping and the size request are reset on each call, so a short tip does not keep the width
    // forced by an earlier long one.
    gtk_label_set_line_wrap(label, FALSE);
    gtk_widget_set_size_request(tooltipLabel_, -1, -1);
    if (maxWidth > 0) {
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(tooltipLabel_, &minimum, &natural);
        // Wrapping starts only when the text would be wider than maxWidth. With maxWidth 300 and a
        // natural width of 420, the label wraps at 300.
        if (natural > maxWidth) {
            gtk_label_set_line_wrap(label, TRUE);
            gtk_widget_set_size_request(tooltipLabel_, maxWidth, -1);
        }
    }
    // Shrinking to 1×1 first makes the window take the new content's size instead of keeping a
    // larger earlier one.
    gtk_window_resize(GTK_WINDOW(tooltip_), 1, 1);
    GtkRequisition size{};
    gtk_widget_get_preferred_size(tooltip_, nullptr, &size);
    // Below the pointer, so the tip never sits under it and takes the pointer away from the window.
    Rect area = gtk::workArea(this);
    int x = anchor.x;
    // The tip starts 20 px below the anchor.
    int y = anchor.y + 20;
    // With no work area, the tip goes at the raw position without clamping.
    if (!area.empty()) {
        // The inner max keeps the upper bound from dropping below area.left when the tip is wider
        // than the area. The tip then sits at the left edge.
        x = std::clamp(x, area.left, std::max(area.left, area.right - size.width));
        // Flips above the anchor when it would overflow the bottom. With a bottom of 1040, anchor
        // y 1030 and height 30, y 1050 fails, and the tip moves to 1030 - 4 - 30 = 996.
        if (y + size.height > area.bottom) y = anchor.y - 4 - size.height;
        y = std::clamp(y, area.top, std::max(area.top, area.bottom - size.height));
    }
    gtk_window_move(GTK_WINDOW(tooltip_), x, y);
    gtk_widget_show(tooltip_);
}

uint32_t GtkProviderWindow::doubleClickTime() const {
    gint ms = 400;
    // The setting overwrites the 400 ms fallback when GTK provides it.
    g_object_get(gtk_widget_get_settings(widget_), "gtk-double-click-time", &ms, nullptr);
    // Kept at 1 ms or more.
    return uint32_t(std::max(ms, 1));
}

int GtkProviderWindow::doubleClickDistance() const {
    gint px = 5;
    g_object_get(gtk_widget_get_settings(widget_), "gtk-double-click-distance", &px, nullptr);
    // A negative setting is treated as 0 px.
    return std::max(px, 0);
}

}  // namespace

// ---- provider functions ----

bool openDisplay() {
    // -1 means not tried, 0 failed and 1 open. The first answer is cached, so gtk_init_check runs
    // at most once.
    static int state = -1;
    if (state >= 0) return state == 1;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With neither variable set there is no display to reach, and GTK is never initialised.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        state = 0;
        return false;
    }
    // X11 first, also under Wayland (through XWayland): windows are placed by their own code (centring over
    // the owner, the tooltip next to the pointer), which Wayland does not allow.
    gdk_set_allowed_backends("x11,*");
    // Nothing here draws with GL, yet GTK would load the GL driver to choose its visuals: a third of the
    // memory and much of the start-up time. A user's own setting is kept; ours is taken back once GTK has
    // read it, so the programs started from here (the emulator, the browser) do not inherit it.
    // One class (WM_CLASS) for every window of ours, whatever the file was saved as: the desktop groups
    // them, and a menu entry can name it as its StartupWMClass.
    g_set_prgname(kWindowClass);
    // Only set when the user has not set GDK_GL, and removed again only in that case.
    const bool ownSetting = !std::getenv("GDK_GL");
    if (ownSetting) setenv("GDK_GL", "disable", 1);
    state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    if (ownSetting) unsetenv("GDK_GL");
    // The class is set only after a successful init, on top of the program name set earlier.
    if (state == 1) gdk_set_program_class(kWindowClass);
    return state == 1;
}

std::unique_ptr<Window> createWindow(const WindowOptions& options, WindowHandler* handler) {
    // Every window made here is a GTK window, whatever the options say.
    return std::make_unique<GtkProviderWindow>(options, handler);
}

GtkWindow* nativeWindow(const Window* window) {
    // Null for no window or one from another provider. That check is what makes the static_cast
    // below valid.
    if (!window || window->provider() != WindowProvider::Gtk) return nullptr;
    return static_cast<const GtkProviderWindow*>(window)->gtkWindow();
}

Rect workArea(const Window* near) {
    GtkWidget* widget = nullptr;
    // A null or non-GTK window leaves the widget null, so monitorFor falls back to the primary
    // monitor.
    if (near && near->provider() == WindowProvider::Gtk)
        widget = static_cast<const GtkProviderWindow*>(near)->widget();
    GdkMonitor* monitor = monitorFor(widget);
    // An empty Rect means no monitor. nativeShowTooltip then skips all clamping.
    if (!monitor) return Rect{};
    GdkRectangle r;
    gdk_monitor_get_workarea(monitor, &r);
    // GDK's x, y, width, height becomes left, top, right, bottom.
    return Rect{r.x, r.y, r.x + r.width, r.y + r.height};
}

}  // namespace platform::gtk
