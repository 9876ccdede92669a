/*
 * Builds the list of accessibility nodes for a paint manager's window and hands it to the
 * platform. BuildAccessibleTree walks the control tree with FindControl and collect, which gather
 * the visible non-container controls that meet the client rect and are tab stops, progress bars or
 * non-empty text. ReadingOrder then sorts them by their rects, and nodeOf turns each one into a
 * node. A node's id is its control's address. PublishAccessibleTree's activation callback maps an
 * id back to a control only by searching the live tree with same, never by casting it.
 */
#include "skinui/builder/accessible_tree.h"

#include <algorithm>

#include "skinui/controls/button.h"
#include "skinui/controls/progress.h"
#include "skinui/core/control.h"
#include "skinui/core/focus_order.h"
#include "skinui/resources/language_table.h"

namespace SkinUI {

namespace {

// State passed to collect through FindControl's void* argument: the client rect to test against,
// and the matching controls in the order the walk meets them.
struct Walk {
    SkinRect client;
    std::vector<CControlUI*> found;
};

// Compares the class name exactly, so letter case matters here.
bool isText(const CControlUI* c) {
    const std::wstring_view cls = c->GetClass();
    return cls == L"Label" || cls == L"Text";
}

// Returns null for every control; its result is what it appends to Walk::found.
CControlUI* collect(CControlUI* c, void* data) {
    auto* walk = static_cast<Walk*>(data);
    // A container is never a node itself. A hidden control, or one lying wholly outside the client
    // rect, is left out.
    if (c->GetInterface(L"IContainer") || !c->IsVisible() || !RectsMeet(c->GetPos(), walk->client)) return nullptr;
    // The raw text is tested before markup is stripped, so a label whose text is only tags still
    // counts.
    const bool wanted =
        (c->GetControlFlags() & UIFLAG_TABSTOP) || c->GetInterface(L"Progress") || (isText(c) && !c->GetText().empty());
    if (wanted) walk->found.push_back(c);
    return nullptr;
}

// Shown text without markup: "@id" resolved, tags dropped.
std::wstring plain(std::wstring text) {
    // Works on the by-value copy, so the control's own text is untouched.
    ResolveText(text);
    std::wstring out;
    bool inTag = false;
    // Drops everything from '<' to '>'. For example, "<b>Save</b>" gives "Save".
    for (wchar_t ch : text) {
        if (ch == L'<')
            inTag = true;
        else if (ch == L'>')
            inTag = false;
        else if (!inTag)
            out += ch;
    }
    return out;
}

// The role comes from the first interface found, in the order Edit, Option, Button, Progress, and
// otherwise Label. The name is the "accessiblename" attribute, then the shown text (never for an
// edit, whose text is its value), then the tooltip.
platform::AccessibleNode nodeOf(CPaintManagerUI& pm, CControlUI* c) {
    using namespace platform;
    AccessibleNode node;
    // The control's address; the callback in PublishAccessibleTree finds it again through same.
    node.id = reinterpret_cast<uintptr_t>(c);
    node.bounds = ToPlatformRect(c->GetPos());
    // Only an enabled tab stop can take focus.
    if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsEnabled()) node.states |= accessiblestate::Focusable;
    if (pm.GetFocus() == c) node.states |= accessiblestate::Focused;
    if (c->IsEnabled()) node.states |= accessiblestate::Enabled;
    if (c->GetInterface(L"Edit")) {
        node.role = AccessibleRole::Entry;
        node.text = c->GetText();
    } else if (auto* option = static_cast<COptionUI*>(c->GetInterface(L"Option"))) {
        // An option with the CheckBox interface, or with no group, is a check box; a grouped
        // option is a radio button.
        node.role = c->GetInterface(L"CheckBox") || option->GetGroup().empty() ? AccessibleRole::CheckBox
                                                                               : AccessibleRole::RadioButton;
        if (option->IsSelected()) node.states |= accessiblestate::Checked;
    } else if (auto* button = static_cast<CButtonUI*>(c->GetInterface(L"Button"))) {
        node.role = button->IsLink() ? AccessibleRole::Link : AccessibleRole::PushButton;
    } else if (auto* progress = static_cast<CProgressUI*>(c->GetInterface(L"Progress"))) {
        node.role = AccessibleRole::ProgressBar;
        const int span = progress->GetMaxValue() - progress->GetMinValue();
        // Percent of the range, truncated. For min 0, max 200 and value 50, the result is
        // 50*100/200 = 25. An empty or inverted range gives 0.
        node.value = span > 0 ? (progress->GetValue() - progress->GetMinValue()) * 100 / span : 0;
    } else {
        node.role = AccessibleRole::Label;
    }
    node.name = plain(c->GetCustomAttribute(L"accessiblename"));
    if (node.name.empty() && node.role != AccessibleRole::Entry) node.name = plain(c->GetText());
    if (node.name.empty()) node.name = plain(c->GetToolTip());
    return node;
}

// FindControl predicate that matches by identity against the pointer in data.
CControlUI* same(CControlUI* c, void* data) { return c == data ? c : nullptr; }

}  // namespace

std::vector<platform::AccessibleNode> BuildAccessibleTree(CPaintManagerUI& pm) {
    std::vector<platform::AccessibleNode> nodes;
    platform::Window* window = pm.GetPaintWindow();
    // With no window or no root, the tree is empty.
    if (!window || !pm.GetRoot()) return nodes;
    Walk walk{ToSkinRect(window->clientRect()), {}};
    pm.GetRoot()->FindControl(collect, &walk, UIFIND_VISIBLE);
    std::vector<SkinRect> rects;
    for (CControlUI* c : walk.found) rects.push_back(c->GetPos());
    // ReadingOrder yields indices into rects, which run in step with walk.found; the second
    // argument mirrors the order for right-to-left UI.
    for (size_t index : ReadingOrder(rects, IsUiRightToLeft())) nodes.push_back(nodeOf(pm, walk.found[index]));
    return nodes;
}

void PublishAccessibleTree(CPaintManagerUI& pm) {
    platform::Window* window = pm.GetPaintWindow();
    if (!window) return;
    CPaintManagerUI* manager = &pm;
    // The callback captures only the manager and window pointers, never a control.
    platform::setAccessibleTree(window, BuildAccessibleTree(pm), [manager, window](uintptr_t id) {
        // The control must still be in this window's tree: the list may be older than the last change.
        const auto& live = CPaintManagerUI::GetPaintManagers();
        // The manager must still be in the live list and still drive the same window before it is
        // touched.
        if (std::find(live.begin(), live.end(), manager) == live.end() || manager->GetPaintWindow() != window) return;
        CControlUI* root = manager->GetRoot();
        // A stale id finds no control, and the press does nothing.
        CControlUI* control = root ? root->FindControl(same, reinterpret_cast<void*>(id), UIFIND_VISIBLE) : nullptr;
        if (!control) return;
        // An edit gets focus; any other control is activated.
        if (control->GetInterface(L"Edit"))
            control->SetFocus();
        else
            control->Activate();
    });
}

}  // namespace SkinUI
