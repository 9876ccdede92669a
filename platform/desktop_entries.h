#pragma once
// The application menu's index of the user's desktop entries. Any thread.
#include <string>

namespace platform {

enum class MenuRefresh {
    Refreshed,  // update-desktop-database ran and succeeded
    NoTool,     // not installed: menus read the folder directly, nothing else is needed
    Failed,     // it ran and failed, or did not end in time
};

// Runs update-desktop-database on `applicationsFolder` (waits up to 10 s).
MenuRefresh refreshApplicationMenu(const std::string& applicationsFolder);

}  // namespace platform
