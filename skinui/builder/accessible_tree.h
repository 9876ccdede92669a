#pragma once
// The skinned window's controls as assistive technologies see them (platform/accessible.h): every visible
// button, link, check box, option, edit, progress bar and text of the window, in reading order, with a role
// from its class, its shown text as its name (markup and string-table references resolved; an icon-only
// button is named by its tooltip; a control may carry a custom attribute "accessiblename" instead), and its
// states. UI thread.
#include <vector>

#include "platform/accessible.h"
#include "skinui/core/paint_manager.h"

namespace SkinUI {

std::vector<platform::AccessibleNode> BuildAccessibleTree(CPaintManagerUI& pm);
// Hands the tree to the window; pressing a node activates its control, as a click does.
void PublishAccessibleTree(CPaintManagerUI& pm);

}  // namespace SkinUI
