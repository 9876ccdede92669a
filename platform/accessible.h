#pragma once
// What assistive technologies (screen readers) learn of a window: its controls as one list in reading
// order, each with a role, a name, states and, for a progress bar, a value. The toolkit hands the whole list
// again after each change; the GTK provider exposes it through ATK, and so AT-SPI, announcing what changed
// (focus, names, states, values, children). UI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

enum class AccessibleRole { PushButton, CheckBox, RadioButton, Link, Entry, Label, ProgressBar };

namespace accessiblestate {
inline constexpr uint32_t Focusable = 1;
inline constexpr uint32_t Focused = 2;
inline constexpr uint32_t Checked = 4;
inline constexpr uint32_t Enabled = 8;
}  // namespace accessiblestate

struct AccessibleNode {
    uintptr_t id = 0;  // the same for one control as long as it lives
    AccessibleRole role = AccessibleRole::Label;
    std::wstring name{};
    std::wstring text{};  // an entry's content
    Rect bounds{};        // client coordinates
    uint32_t states = 0;
    int value = -1;  // a progress bar's 0 to 100
    bool operator==(const AccessibleNode&) const = default;
};

// Replaces the window's list. `press` carries out a node's action (its click); it is called on the UI loop,
// never from inside an assistive technology's request.
void setAccessibleTree(Window* window, std::vector<AccessibleNode> nodes, std::function<void(uintptr_t)> press);
// A box is a dialog to assistive technologies, named by its title.
void setAccessibleDialog(Window* window, bool dialog);
// Carries out the action of node `id` now, as the GTK provider does on the loop once an assistive technology
// asked. False when the window has no such node.
bool pressAccessible(const Window* window, uintptr_t id);
// The list the window was last given; empty for a window that got none.
std::vector<AccessibleNode> accessibleTree(const Window* window);
// The window is going: its list and objects go with it.
void forgetAccessible(const Window* window);

}  // namespace platform
