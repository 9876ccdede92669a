#pragma once
// Folders of the desktop session.
#include <string>

namespace platform {

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs in the configuration folder, else ~/Desktop.
// Never ends with "/".
std::string desktopFolder();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Never ends with "/".
std::string dataHome();

// Where the application menu looks for the user's own entries: <data home>/applications.
std::string applicationsFolder();

// The user's part of the fallback icon theme every desktop reads: <data home>/icons/hicolor.
std::string hicolorThemeFolder();

}  // namespace platform
