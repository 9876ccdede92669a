/*
 * Writes a desktop launcher and an application-menu entry for the emulator or one of its games, in
 * the freedesktop desktop-entry format. createLauncher builds the entry text once and writes a
 * copy on the desktop and one in the applications folder. Each copy goes to a path entryPathFor
 * picks, so files the installer did not write are never replaced. Afterwards it refreshes the menu
 * database. Names from the network are reduced to plain ids or quoted and escaped before writing,
 * and the three public entry points differ only in how they fill the Launcher.
 */
#include "model/shortcut.h"

#include <filesystem>
#include <fstream>

#include "common/log.h"
#include "platform/desktop_entries.h"
#include "platform/desktop_paths.h"
#include "platform/file_metadata.h"
#include "platform/icon_theme.h"
#include "utility/safe_name.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace helper::disk {
namespace {

// Prefixed to every menu id, which also names the theme icon and the menu entry file.
constexpr const char* kVendorPrefix = "nimbaro-";
// Freedesktop's generic icon: what a launcher shows when the campaign's icon cannot be used.
constexpr const char* kGenericIcon = "application-x-executable";
// Marks the entries this installer wrote: only those may be replaced by a later run.
constexpr const char* kOwnEntryMark = "X-Nimbaro-Installer=true";

// Quoted argument of an Exec key: inside double quotes, ", `, $ and \ are escaped with a backslash;
// a literal % is written %%. The whole value is then escaped once more as a string value (\ → \\).
std::string quoteExecArgument(const std::string& arg) {
    std::string out = "\"";
    for (char c : arg) {
        // For example, a"b becomes "a\"b" and 100% becomes "100%%", each wrapped in the outer
        // quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string escapeStringValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        // Only the backslash and the three whitespace controls are escaped; every other byte,
        // UTF-8 included, is copied as is.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Desktop file ids allow letters, digits, "-", "_" and "."; anything else from the network becomes "_".
std::string idPart(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
                     c == L'_' || c == L'.';
        // Each character outside the plain set becomes one "_", so "Spiel ü" gives "Spiel__".
        out += plain ? char(c) : '_';
    }
    while (!out.empty() && out.front() == '.') out.erase(0, 1);
    if (out.size() > 150) out.resize(150);  // a file name holds 255 bytes, with the prefix and ".desktop"
    return out.empty() ? "unnamed" : out;
}

// Written beside and renamed into place, so a menu never reads half an entry.
bool writeEntryFile(const std::string& path, const std::string& text, std::filesystem::perms mode) {
    std::error_code ec;
    // Errors here land in ec without being checked; a folder that could not be made shows up as
    // the open below failing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".tmp";
    std::filesystem::remove(temp, ec);  // a link there would take the write elsewhere
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // A failed open or write removes the temporary file and leaves any existing entry
        // untouched.
        if (!out || !(out << text).flush()) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // The mode is set on the temporary file before the rename, so the entry appears with its final
    // permissions.
    std::filesystem::permissions(temp, mode, std::filesystem::perm_options::replace, ec);
    std::filesystem::rename(temp, path, ec);
    // rename sets or clears ec, so ec now holds only the rename's outcome, and a failed rename
    // removes the temporary file.
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

// A plain file holding our mark: an entry an earlier run of this installer wrote.
bool isOurEntry(const std::string& path) {
    std::error_code ec;
    // symlink_status means a symbolic link, even one pointing at our own entry, is never taken as
    // ours and so never overwritten.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return false;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line == kOwnEntryMark) return true;
    return false;
}

// `folder`/`base`.desktop when it is free or ours, else the first free or ours of "`base` 2", "`base` 3"
// ... beside it: the user's own launchers (and other programs') are never replaced. "" when none is.
std::string entryPathFor(const std::string& folder, const std::string& base) {
    // Tries "base.desktop", then "base 2.desktop" up to "base 99.desktop"; if all 99 belong to
    // others, the result is "".
    for (int n = 1; n < 100; ++n) {
        std::string path = folder + "/" + base + (n == 1 ? "" : " " + std::to_string(n)) + ".desktop";
        std::error_code ec;
        // symlink_status counts a dangling link as existing, so a broken link is skipped rather
        // than written through.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)) || isOurEntry(path)) {
            if (n > 1)
                NLOG(L"launcher %s is not ours, kept: writing %s",
                     utility::utf8ToWide(folder + "/" + base + ".desktop"), utility::utf8ToWide(path));
            return path;
        }
    }
    return {};
}

std::string themeIconName(const Launcher& launcher) {
    // With no icon, or an icon path that does not exist, the generic name is used and the theme
    // folder is left untouched.
    if (launcher.iconFile.empty() || !utility::ufile::exists(launcher.iconFile)) return kGenericIcon;
    platform::ThemeIconResult icon = platform::installThemeIcon(utility::wideToUtf8(launcher.iconFile),
                                                                platform::hicolorThemeFolder(), launcher.menuId);
    if (icon.sizes.empty()) {
        NLOG(L"icon skipped, generic icon used: %s", utility::utf8ToWide(icon.error));
        return kGenericIcon;
    }
    // The icon is installed under the menu id, so the Icon key holds that id rather than a path.
    return launcher.menuId;
}

}  // namespace

std::string playerMenuId(const std::wstring& installFolder) {
    std::wstring folder = installFolder;
    while (!folder.empty() && folder.back() == L'/') folder.pop_back();
    // With no "/", find_last_of gives npos and npos + 1 wraps to 0, so the whole name is used;
    // "/opt/emu/" gives "player-emu" after the prefix.
    return kVendorPrefix + std::string("player-") + idPart(folder.substr(folder.find_last_of(L'/') + 1));
}

std::string gameMenuId(const std::wstring& packageName) {
    return kVendorPrefix + std::string("game-") + idPart(packageName);
}

std::string desktopExecLine(const std::wstring& target, const std::wstring& arguments) {
    std::string line = quoteExecArgument(utility::wideToUtf8(target));
    // The argument text becomes a single quoted argument; empty arguments add nothing, not an
    // empty "".
    if (!arguments.empty()) line += " " + quoteExecArgument(utility::wideToUtf8(arguments));
    return escapeStringValue(line);
}

std::string desktopEntryText(const Launcher& launcher, const std::string& icon) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escapeStringValue(utility::wideToUtf8(launcher.name)) + "\n";
    text += "Exec=" + desktopExecLine(launcher.target, launcher.arguments) + "\n";
    text += "Path=" + escapeStringValue(utility::wideToUtf8(launcher.workingFolder)) + "\n";
    text += "Icon=" + escapeStringValue(icon) + "\n";
    text += "Terminal=false\n";
    if (!launcher.categories.empty()) text += "Categories=" + launcher.categories + "\n";
    text += std::string(kOwnEntryMark) + "\n";
    return text;
}

void createLauncher(const Launcher& launcher) {
    auto safe = utility::safeFileName(launcher.name);
    // When safeFileName refuses the name, nothing is written: neither the desktop copy nor the
    // menu entry.
    if (!safe) {
        NLOG(L"shortcut name refused: %s", launcher.name);
        return;
    }
    std::string text = desktopEntryText(launcher, themeIconName(launcher));

    std::string desktop = platform::desktopFolder();
    std::error_code ec;
    std::filesystem::create_directories(desktop, ec);
    // If the desktop folder could not be created, the desktop copy is only logged as failed; the
    // menu entry below is still attempted.
    std::string desktopCopy = ec ? std::string() : entryPathFor(desktop, utility::wideToUtf8(*safe));
    if (ec || desktopCopy.empty()) {
        NLOG(L"install 1 of create shortcut failed!");
    } else if (!writeEntryFile(desktopCopy, text, std::filesystem::perms(0755))) {
        NLOG(L"install 4 of create shortcut failed!");
    } else {
        std::string why;
        // Only a Failed result is logged; any other outcome of the trust mark passes silently.
        if (platform::markTrustedLauncher(desktopCopy, &why) == platform::TrustMark::Failed)
            NLOG(L"desktop launcher not marked trusted: %s", utility::utf8ToWide(why));
    }

    std::string menu = platform::applicationsFolder();
    // The menu copy is named by the menu id, not the display name, so a later run with the same id
    // finds and replaces its own entry.
    std::string menuEntry = entryPathFor(menu, launcher.menuId);
    if (menuEntry.empty() || !writeEntryFile(menuEntry, text, std::filesystem::perms(0644))) {
        NLOG(L"menu entry not written: %s", utility::utf8ToWide(launcher.menuId));
        return;
    }
    // The refresh runs only after the menu entry was written.
    if (platform::refreshApplicationMenu(menu) == platform::MenuRefresh::Failed)
        NLOG(L"update-desktop-database failed for %s", utility::utf8ToWide(menu));
}

void createPlayerLauncher(const std::wstring& name, const std::wstring& iconFile, const std::wstring& installPath,
                          const std::wstring& runApp) {
    // An empty runApp still yields the argument "package=".
    createLauncher({name, iconFile, installPath, utility::ufile::joinPath(installPath, L"qxplayer"),
                    L"package=" + runApp, playerMenuId(installPath), "Game;Emulator;"});
}

void createGameLauncher(const std::wstring& gameName, const std::wstring& packageName, const std::wstring& iconFile,
                        const std::wstring& installPath) {
    createLauncher({gameName, iconFile, installPath, utility::ufile::joinPath(installPath, L"qxplayer"),
                    L"package=" + packageName, gameMenuId(packageName), "Game;"});
}

void createShortcut(const std::wstring& name, const std::wstring& iconFile, const std::wstring& workingFolder,
                    const std::wstring& target, const std::wstring& arguments) {
    const std::wstring key = L"package=";
    // rfind at position 0 is a prefix test: only arguments that start with "package=" name a
    // package.
    std::wstring package = arguments.rfind(key, 0) == 0 ? arguments.substr(key.size()) : std::wstring();
    // The launcher counts as a game launcher only when the icon is exactly "<package>.ico" in the
    // working folder; otherwise it gets the player's menu id and categories.
    bool game = !package.empty() && iconFile == utility::ufile::joinPath(workingFolder, package + L".ico");
    createLauncher({name, iconFile, workingFolder, target, arguments,
                    game ? gameMenuId(package) : playerMenuId(workingFolder), game ? "Game;" : "Game;Emulator;"});
}

}  // namespace helper::disk
