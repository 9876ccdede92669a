/*
 * Finds desktop session folders. The desktop folder comes from the user-dirs.dirs file in the
 * configuration folder, and the data home from XDG_DATA_HOME, each with a fixed fallback under the
 * home folder. applicationsFolder and hicolorThemeFolder are built on dataHome.
 */
#include "platform/desktop_paths.h"

#include <fstream>
#include <optional>

#include "platform/system.h"

namespace platform {

std::string desktopFolder() {
    const std::string home = homeDir();
    std::ifstream in(configHome() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // XDG_DESKTOP_DIR="$HOME/Desktop"  (only "$HOME/..." or an absolute path are valid values)
        const std::string key = "XDG_DESKTOP_DIR=";
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Example: "$HOME/Desktop" with home /home/u becomes /home/u/Desktop. A value that is
        // still not absolute is skipped, and the next line is tried.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') continue;
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        // A desktop folder equal to home means "no desktop folder" by convention.
        if (value == home) continue;
        return value;
    }
    // This is also the result when the file is missing or unreadable, because getline then fails
    // on the first call.
    return home + "/Desktop";
}

}  // namespace platform

namespace platform {

std::string dataHome() {
    std::optional<std::string> value = environment("XDG_DATA_HOME");
    // An unset, empty or relative value is ignored. Trailing slashes are trimmed but a lone "/" is
    // kept, so "/data//" gives "/data".
    if (value && !value->empty() && value->front() == '/') {
        std::string path = *value;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    }
    return homeDir() + "/.local/share";
}

std::string applicationsFolder() { return dataHome() + "/applications"; }

std::string hicolorThemeFolder() { return dataHome() + "/icons/hicolor"; }

}  // namespace platform
