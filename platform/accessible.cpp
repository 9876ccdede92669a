// The accessible lists of every window, and the GTK provider's ATK objects for them. Sections: the list
// registry, the ATK node object, the window's accessible (children from the list), the public functions.
#include "platform/accessible.h"

#include <gtk/gtk-a11y.h>

#include <map>
#include <memory>
#include <utility>

#include "platform/utf8.h"
#include "platform/window_gtk.h"

namespace platform {

namespace {

// ---- the list registry ----

struct WindowAccess {
    // The list last given, in reading order. Node objects read it through their index, so a node's
    // position, not its id, decides which object shows it.
    std::vector<AccessibleNode> nodes;
    // Called with a node's id by pressAccessible.
    std::function<void(uintptr_t)> press;
    // These are owned references, released by dropObjects. The list stays empty while the window
    // has no GTK widget, and the window then reports no children.
    std::vector<AtkObject*> objects;  // one per node, same order; GTK windows only
    // Selects ATK_ROLE_DIALOG instead of ATK_ROLE_FRAME, and may be set before any list arrives.
    bool dialog = false;
};

// Keyed by the Window pointer. Entries are shared_ptr so that a queued press can tell through a
// weak_ptr whether the window was forgotten.
std::map<const Window*, std::shared_ptr<WindowAccess>>& registry() {
    static std::map<const Window*, std::shared_ptr<WindowAccess>> windows;
    return windows;
}

// GTK window widget -> its window, for the accessible's questions.
std::map<GtkWidget*, const Window*>& widgets() {
    // Filled by newAccessibleWindow and emptied by forgetAccessible.
    static std::map<GtkWidget*, const Window*> map;
    return map;
}

// Two lookups: widget to window, then window to entry. The result is null for a widget not made by
// newAccessibleWindow, or for a window that has no entry yet.
std::shared_ptr<WindowAccess> accessOf(GtkWidget* widget) {
    auto w = widgets().find(widget);
    if (w == widgets().end()) return nullptr;
    auto it = registry().find(w->second);
    return it == registry().end() ? nullptr : it->second;
}

// The switch has no default, so the trailing return covers any value outside the enum.
AtkRole atkRole(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::PushButton: return ATK_ROLE_PUSH_BUTTON;
        case AccessibleRole::CheckBox: return ATK_ROLE_CHECK_BOX;
        case AccessibleRole::RadioButton: return ATK_ROLE_RADIO_BUTTON;
        case AccessibleRole::Link: return ATK_ROLE_LINK;
        case AccessibleRole::Entry: return ATK_ROLE_ENTRY;
        case AccessibleRole::Label: return ATK_ROLE_LABEL;
        case AccessibleRole::ProgressBar: return ATK_ROLE_PROGRESS_BAR;
    }
    return ATK_ROLE_UNKNOWN;
}

// These four roles expose one "click" action. Entries, labels and progress bars report zero
// actions.
bool actionable(AccessibleRole role) {
    return role == AccessibleRole::PushButton || role == AccessibleRole::CheckBox ||
           role == AccessibleRole::RadioButton || role == AccessibleRole::Link;
}

}  // namespace
}  // namespace platform

// ---- the ATK node object ----

struct NimbaroNode {
    // Must stay the first member so casts between NimbaroNode* and AtkObject* hold.
    AtkObject parent;
    GtkWidget* window;  // not owned; cleared when the window goes
    // The node's position in WindowAccess::nodes and objects, also reported as its index in the
    // parent.
    size_t index;
};
struct NimbaroNodeClass {
    AtkObjectClass parent_class;
};

static void nimbaro_node_component_init(AtkComponentIface* iface);
static void nimbaro_node_action_init(AtkActionIface* iface);
static void nimbaro_node_value_init(AtkValueIface* iface);
static void nimbaro_node_text_init(AtkTextIface* iface);

// Defines nimbaro_node_get_type and nimbaro_node_parent_class, and attaches the component, action,
// value and text interfaces to every node object.
G_DEFINE_TYPE_WITH_CODE(NimbaroNode, nimbaro_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, nimbaro_node_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, nimbaro_node_action_init)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, nimbaro_node_value_init)
                                    G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, nimbaro_node_text_init))

namespace {

// Resolves through the window widget on each call instead of keeping a pointer, so a node always
// reads the current list. It returns null once dropObjects cleared window, the window was
// forgotten, or the index is past the list. The pointer stays valid only until the list is next
// replaced.
const platform::AccessibleNode* nodeOf(gpointer object) {
    auto* node = reinterpret_cast<NimbaroNode*>(object);
    if (!node->window) return nullptr;
    auto access = platform::accessOf(node->window);
    if (!access || node->index >= access->nodes.size()) return nullptr;
    return &access->nodes[node->index];
}

}  // namespace

// Starts from the parent's set. A node whose list entry is gone reports only DEFUNCT; otherwise
// VISIBLE and SHOWING are always added.
static AtkStateSet* nimbaro_node_ref_state_set(AtkObject* object) {
    AtkStateSet* set = ATK_OBJECT_CLASS(nimbaro_node_parent_class)->ref_state_set(object);
    const platform::AccessibleNode* node = nodeOf(object);
    if (!node) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    using namespace platform::accessiblestate;
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
    // Enabled maps to both ENABLED and SENSITIVE, the same pair that announce reports on change.
    if (node->states & Enabled) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    if (node->states & Focusable) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    if (node->states & Focused) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    if (node->states & Checked) atk_state_set_add_state(set, ATK_STATE_CHECKED);
    if (node->role == platform::AccessibleRole::CheckBox || node->role == platform::AccessibleRole::RadioButton)
        atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
    if (node->role == platform::AccessibleRole::Entry) {
        atk_state_set_add_state(set, ATK_STATE_EDITABLE);
        atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
    }
    return set;
}

static gint nimbaro_node_get_index_in_parent(AtkObject* object) {
    return gint(reinterpret_cast<NimbaroNode*>(object)->index);
}

static void nimbaro_node_class_init(NimbaroNodeClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->ref_state_set = nimbaro_node_ref_state_set;
    atk->get_index_in_parent = nimbaro_node_get_index_in_parent;
}

// A node not yet attached to a window reads as defunct through nodeOf.
static void nimbaro_node_init(NimbaroNode* node) {
    node->window = nullptr;
    node->index = 0;
}

// The outputs are zeroed first, so every early return leaves an empty box. For screen coordinates
// the GdkWindow's origin is added to the client bounds. Example: origin (100, 200) and bounds left
// 10, top 20 give (110, 220). With ATK_XY_WINDOW, or before the widget has a GdkWindow, the origin
// stays 0.
static void nimbaro_node_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                                     AtkCoordType type) {
    *x = *y = *width = *height = 0;
    const platform::AccessibleNode* node = nodeOf(component);
    auto* self = reinterpret_cast<NimbaroNode*>(component);
    if (!node || !self->window) return;
    gint ox = 0, oy = 0;
    if (type != ATK_XY_WINDOW) {
        if (GdkWindow* gw = gtk_widget_get_window(self->window)) gdk_window_get_origin(gw, &ox, &oy);
    }
    *x = ox + node->bounds.left;
    *y = oy + node->bounds.top;
    *width = node->bounds.width();
    *height = node->bounds.height();
}

static void nimbaro_node_component_init(AtkComponentIface* iface) { iface->get_extents = nimbaro_node_get_extents; }

static gint nimbaro_node_get_n_actions(AtkAction* action) {
    const platform::AccessibleNode* node = nodeOf(action);
    return node && platform::actionable(node->role) ? 1 : 0;
}

static const gchar* nimbaro_node_action_name(AtkAction*, gint i) { return i == 0 ? "click" : nullptr; }

// Only checks and schedules here; the press itself runs later from the main loop.
static gboolean nimbaro_node_do_action(AtkAction* action, gint i) {
    const platform::AccessibleNode* node = nodeOf(action);
    if (i != 0 || !node || !platform::actionable(node->role)) return FALSE;
    auto* self = reinterpret_cast<NimbaroNode*>(action);
    auto access = platform::accessOf(self->window);
    if (!access || !access->press) return FALSE;
    // Later, on the loop: the press may open a box or close this window, which must not happen inside
    // the assistive technology's call.
    std::weak_ptr<platform::WindowAccess> weak = access;
    uintptr_t id = node->id;
    auto* job = new std::function<void()>([weak, id] {
        auto a = weak.lock();
        if (!a) return;
        // The Window is found by matching the shared entry. pressAccessible then checks again that
        // the id is still in the current list.
        for (const auto& [window, entry] : platform::registry())
            if (entry == a) platform::pressAccessible(window, id);
    });
    // The destroy notify deletes the heap function whether or not the idle callback ever ran.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    // TRUE means the action was accepted, not that the press has already happened.
    return TRUE;
}

static void nimbaro_node_action_init(AtkActionIface* iface) {
    iface->get_n_actions = nimbaro_node_get_n_actions;
    iface->get_name = nimbaro_node_action_name;
    iface->do_action = nimbaro_node_do_action;
}

// A node without a value (the default -1), or a defunct node, reads as 0. Example: a value of 42
// gives text "42%", allocated by g_strdup_printf and owned by the caller.
static void nimbaro_node_value_and_text(AtkValue* value, gdouble* current, gchar** text) {
    const platform::AccessibleNode* node = nodeOf(value);
    *current = node && node->value >= 0 ? node->value : 0;
    if (text) *text = g_strdup_printf("%d%%", int(*current));
}

// The range is fixed at 0 to 100, with no description.
static AtkRange* nimbaro_node_range(AtkValue*) { return atk_range_new(0, 100, nullptr); }

static void nimbaro_node_current(AtkValue* value, GValue* out) {
    gdouble current = 0;
    nimbaro_node_value_and_text(value, &current, nullptr);
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, current);
}

static void nimbaro_node_minimum(AtkValue*, GValue* out) {
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, 0);
}

static void nimbaro_node_maximum(AtkValue*, GValue* out) {
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, 100);
}

static void nimbaro_node_value_init(AtkValueIface* iface) {
    iface->get_value_and_text = nimbaro_node_value_and_text;
    iface->get_range = nimbaro_node_range;
    iface->get_current_value = nimbaro_node_current;
    iface->get_minimum_value = nimbaro_node_minimum;
    iface->get_maximum_value = nimbaro_node_maximum;
}

namespace {

// Converts the node's text to UTF-8 on each call. A defunct node has empty text.
std::string textOf(AtkText* text) {
    const platform::AccessibleNode* node = nodeOf(text);
    return node ? platform::wideToUtf8(node->text) : std::string();
}

}  // namespace

// Offsets count characters, not bytes. An end that is negative or past the length becomes the
// length, and a bad start becomes end. Example: "héllo" (5 characters, 6 bytes) with start 1 and
// end -1 gives "éllo"; start 4 and end 2 gives "".
static gchar* nimbaro_node_get_text(AtkText* text, gint start, gint end) {
    const std::string utf8 = textOf(text);
    const glong length = g_utf8_strlen(utf8.c_str(), -1);
    if (end < 0 || end > length) end = gint(length);
    if (start < 0 || start > end) start = end;
    const gchar* from = g_utf8_offset_to_pointer(utf8.c_str(), start);
    const gchar* to = g_utf8_offset_to_pointer(utf8.c_str(), end);
    return g_strndup(from, to - from);
}

static gint nimbaro_node_get_character_count(AtkText* text) { return gint(g_utf8_strlen(textOf(text).c_str(), -1)); }

// The caret is always reported after the last character.
static gint nimbaro_node_get_caret_offset(AtkText* text) { return nimbaro_node_get_character_count(text); }

static void nimbaro_node_text_init(AtkTextIface* iface) {
    iface->get_text = nimbaro_node_get_text;
    iface->get_character_count = nimbaro_node_get_character_count;
    iface->get_caret_offset = nimbaro_node_get_caret_offset;
}

// ---- the window's accessible: its children are the list's nodes ----

struct NimbaroWindowAccessible {
    // Must stay the first member, as for NimbaroNode.
    GtkWindowAccessible parent;
};
struct NimbaroWindowAccessibleClass {
    GtkWindowAccessibleClass parent_class;
};

G_DEFINE_TYPE(NimbaroWindowAccessible, nimbaro_window_accessible, GTK_TYPE_WINDOW_ACCESSIBLE)

static GtkWidget* widgetOf(AtkObject* object) { return gtk_accessible_get_widget(GTK_ACCESSIBLE(object)); }

// Counts objects, not nodes, so the window has no children until setAccessibleTree has built
// objects for its widget.
static gint nimbaro_window_accessible_get_n_children(AtkObject* object) {
    auto access = platform::accessOf(widgetOf(object));
    return access ? gint(access->objects.size()) : 0;
}

static AtkObject* nimbaro_window_accessible_ref_child(AtkObject* object, gint i) {
    auto access = platform::accessOf(widgetOf(object));
    if (!access || i < 0 || size_t(i) >= access->objects.size()) return nullptr;
    // ref_child hands back a new reference, hence the g_object_ref.
    return ATK_OBJECT(g_object_ref(access->objects[size_t(i)]));
}

static AtkRole nimbaro_window_accessible_role(AtkObject* object) {
    auto access = platform::accessOf(widgetOf(object));
    return access && access->dialog ? ATK_ROLE_DIALOG : ATK_ROLE_FRAME;
}

// Only these three are overridden; everything else comes from GtkWindowAccessible.
static void nimbaro_window_accessible_class_init(NimbaroWindowAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = nimbaro_window_accessible_get_n_children;
    atk->ref_child = nimbaro_window_accessible_ref_child;
    atk->get_role = nimbaro_window_accessible_role;
}

static void nimbaro_window_accessible_init(NimbaroWindowAccessible*) {}

// The window widget whose accessible is ours.
struct NimbaroWindow {
    GtkWindow parent;
};
struct NimbaroWindowClass {
    GtkWindowClass parent_class;
};

G_DEFINE_TYPE(NimbaroWindow, nimbaro_window, GTK_TYPE_WINDOW)

static void nimbaro_window_class_init(NimbaroWindowClass* klass) {
    // GTK then creates a NimbaroWindowAccessible for every widget of this type.
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), nimbaro_window_accessible_get_type());
}

static void nimbaro_window_init(NimbaroWindow*) {}

// ---- public functions ----

namespace platform {

namespace gtk {

GtkWidget* newAccessibleWindow(const Window* window) {
    // The widget-to-window mapping is recorded before returning, so the accessible can find its
    // list as soon as it is asked.
    GtkWidget* widget = GTK_WIDGET(g_object_new(nimbaro_window_get_type(), "type", GTK_WINDOW_TOPLEVEL, nullptr));
    widgets()[widget] = window;
    return widget;
}

}  // namespace gtk

namespace {

// A linear search over every accessible window widget.
GtkWidget* widgetFor(const Window* window) {
    for (auto& [widget, owner] : widgets())
        if (owner == window) return widget;
    return nullptr;
}

// Walks backward so each removal leaves the indices of the remaining objects unchanged. window is
// cleared before the unref, so an object an assistive technology still holds reads as defunct. A
// null parent sends no signals.
void dropObjects(WindowAccess& access, AtkObject* parent) {
    for (size_t i = access.objects.size(); i-- > 0;) {
        AtkObject* object = access.objects[i];
        if (parent) g_signal_emit_by_name(parent, "children-changed::remove", gint(i), object);
        reinterpret_cast<NimbaroNode*>(object)->window = nullptr;
        g_object_unref(object);
    }
    access.objects.clear();
}

// Tells assistive technologies what changed between `old` and `now` for one node.
void announce(AtkObject* object, const AccessibleNode& old, const AccessibleNode& now) {
    if (old.name != now.name) atk_object_set_name(object, wideToUtf8(now.name).c_str());
    // Enabled appears twice to update both states that ref_state_set derives from it. Focusable
    // changes are not announced.
    const std::pair<uint32_t, AtkStateType> states[] = {{accessiblestate::Focused, ATK_STATE_FOCUSED},
                                                        {accessiblestate::Checked, ATK_STATE_CHECKED},
                                                        {accessiblestate::Enabled, ATK_STATE_ENABLED},
                                                        {accessiblestate::Enabled, ATK_STATE_SENSITIVE}};
    for (const auto& [bit, state] : states) {
        if ((old.states & bit) != (now.states & bit))
            atk_object_notify_state_change(object, state, (now.states & bit) != 0);
    }
    if (old.value != now.value) g_object_notify(G_OBJECT(object), "accessible-value");
    // Any text change is announced as an insertion at 0 of the new text's length.
    if (old.text != now.text) g_signal_emit_by_name(object, "text-changed::insert", 0, gint(now.text.size()));
}

}  // namespace

// A destroyed window is ignored. Without a GTK widget only the list is kept. The same ids in the
// same order update the nodes in place and announce differences; anything else rebuilds every
// object. Example: ids 1,2,3 again with a new name on 2 announce one name; ids 1,3 rebuild both
// objects.
void setAccessibleTree(Window* window, std::vector<AccessibleNode> nodes, std::function<void(uintptr_t)> press) {
    if (!window || window->isDestroyed()) return;
    auto& slot = registry()[window];
    if (!slot) slot = std::make_shared<WindowAccess>();
    WindowAccess& access = *slot;
    access.press = std::move(press);
    GtkWidget* widget = widgetFor(window);
    if (!widget) {
        access.nodes = std::move(nodes);
        return;
    }
    AtkObject* parent = gtk_widget_get_accessible(widget);
    bool sameIds = nodes.size() == access.nodes.size();
    for (size_t i = 0; sameIds && i < nodes.size(); ++i) sameIds = nodes[i].id == access.nodes[i].id;
    // The object count is compared too, because a list stored before the widget existed has no
    // objects yet.
    if (sameIds && access.objects.size() == nodes.size()) {
        // The old list is kept for the diff.
        std::vector<AccessibleNode> old = std::exchange(access.nodes, std::move(nodes));
        for (size_t i = 0; i < old.size(); ++i) announce(access.objects[i], old[i], access.nodes[i]);
        return;
    }
    dropObjects(access, parent);
    access.nodes = std::move(nodes);
    for (size_t i = 0; i < access.nodes.size(); ++i) {
        const AccessibleNode& node = access.nodes[i];
        auto* object = static_cast<NimbaroNode*>(g_object_new(nimbaro_node_get_type(), nullptr));
        object->window = widget;
        object->index = i;
        AtkObject* atk = ATK_OBJECT(object);
        // Initialized before the role, name and parent are set.
        atk_object_initialize(atk, nullptr);
        atk_object_set_role(atk, atkRole(node.role));
        atk_object_set_name(atk, wideToUtf8(node.name).c_str());
        atk_object_set_parent(atk, parent);
        access.objects.push_back(atk);
        // The add signal is sent after push_back, so ref_child for index i already answers while
        // handlers run.
        g_signal_emit_by_name(parent, "children-changed::add", gint(i), atk);
    }
    // The focused node, new in the list, tells of its focus as a moved focus would.
    for (size_t i = 0; i < access.nodes.size(); ++i) {
        // Done after all objects exist, so a focus handler that walks the children sees the whole
        // list.
        if (access.nodes[i].states & accessiblestate::Focused)
            atk_object_notify_state_change(access.objects[i], ATK_STATE_FOCUSED, TRUE);
    }
}

// Creates the entry if needed, so the role can be set before any list arrives. No role-change
// signal is sent.
void setAccessibleDialog(Window* window, bool dialog) {
    if (!window) return;
    auto& slot = registry()[window];
    if (!slot) slot = std::make_shared<WindowAccess>();
    slot->dialog = dialog;
}

bool pressAccessible(const Window* window, uintptr_t id) {
    auto it = registry().find(window);
    if (it == registry().end() || !it->second->press) return false;
    // A copy: the press may replace the window's list, or close the window.
    std::shared_ptr<WindowAccess> access = it->second;
    bool known = false;
    // An id not in the current list is refused, which drops a queued press that arrives after its
    // node is gone.
    for (const AccessibleNode& node : access->nodes) known |= node.id == id;
    if (!known) return false;
    // The function is copied too, because press may replace access->press through
    // setAccessibleTree.
    std::function<void(uintptr_t)> press = access->press;
    press(id);
    return true;
}

// Returns a copy of the list.
std::vector<AccessibleNode> accessibleTree(const Window* window) {
    auto it = registry().find(window);
    return it == registry().end() ? std::vector<AccessibleNode>{} : it->second->nodes;
}

// The widget is found before either map changes. Objects are dropped with no parent, so no removal
// signals are sent, and both maps lose the window.
void forgetAccessible(const Window* window) {
    auto it = registry().find(window);
    GtkWidget* widget = widgetFor(window);
    if (it != registry().end()) {
        dropObjects(*it->second, nullptr);
        registry().erase(it);
    }
    if (widget) widgets().erase(widget);
}

}  // namespace platform
