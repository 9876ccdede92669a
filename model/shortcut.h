#pragma once
// Launchers of the emulator and its games: a desktop entry on the user's desktop (the shortcut proper,
// marked trusted where the session keeps file metadata) and the same entry in the application menu under a
// stable vendor-prefixed name, with the campaign's icon converted into the user's icon theme.
#include <string>

namespace helper::disk {

// One launcher. The menu id names the menu entry file (<id>.desktop) and the theme icon; it must be stable
// for one product or game, so a second installation replaces the entry instead of adding one.
struct Launcher {
    std::wstring name;  // shown name, and the desktop copy's file name
    std::wstring iconFile;
    std::wstring workingFolder;
    std::wstring target;
    std::wstring arguments;
    std::string menuId;
    std::string categories;  // "Game;" ...
};

// The emulator of an install folder: "nimbaro-player-<folder name>".
std::string playerMenuId(const std::wstring& installFolder);
// A game by its package name: "nimbaro-game-<package>".
std::string gameMenuId(const std::wstring& packageName);

// Writes the desktop copy (mode 0755, trusted where possible), the menu entry and the theme icon, then
// refreshes the menu. An icon file that is not a decodable image leaves the generic application icon. A
// name that is not a safe file name writes nothing. Failures are logged. Any thread.
void createLauncher(const Launcher& launcher);

// The emulator's launcher ("package=" + runApp) and a game's ("package=" + packageName), both starting
// the emulator of the install folder.
void createPlayerLauncher(const std::wstring& name, const std::wstring& iconFile, const std::wstring& installPath,
                          const std::wstring& runApp);
void createGameLauncher(const std::wstring& gameName, const std::wstring& packageName, const std::wstring& iconFile,
                        const std::wstring& installPath);

// The installation's and the game step's call: a game launcher when the icon is the game step's
// "<install folder>/<package>.ico" for the "package=<package>" argument, the emulator's otherwise.
void createShortcut(const std::wstring& name, const std::wstring& iconFile, const std::wstring& workingFolder,
                    const std::wstring& target, const std::wstring& arguments);

// The text of a desktop entry for the launcher with the given Icon value.
std::string desktopEntryText(const Launcher& launcher, const std::string& icon);

// The Exec value for one program and one argument, quoted by the desktop-entry rules.
std::string desktopExecLine(const std::wstring& target, const std::wstring& arguments);

}  // namespace helper::disk
