#pragma once
// What the installer's windows ask of the world outside the toolkit: the browser, the disks, the end of
// the UI loop. One process-wide set, the real ones by default; tests replace single entries and put the
// real ones back with resetServices(). UI thread.
#include <functional>
#include <string>
#include <vector>

namespace ui {

struct Services {
    // Opens a web address in the user's browser; non-zero on success.
    std::function<int(const std::wstring& address)> openUrl;
    // MiB the user may still write on the file system of `path`.
    std::function<double(const std::wstring& path)> freeSpaceMB;
    std::function<bool(const std::wstring& path)> isValidInstallPath;
    // The install roots (the stand-ins of drive roots), each ending with "/".
    std::function<std::vector<std::wstring>()> installRoots;
    // Ends the UI loop (the process then runs its exit clean-up).
    std::function<void()> quit;
};

Services& services();
void resetServices();

}  // namespace ui
