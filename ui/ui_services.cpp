/*
 * Keeps one process-wide Services set whose entries forward to the process, disk and main-loop
 * helpers.
 */
#include "ui/ui_services.h"

#include "model/install_path.h"
#include "platform/main_loop.h"
#include "utility/process.h"

namespace ui {

namespace {

Services systemServices() {
    Services s;
    s.openUrl = [](const std::wstring& address) { return utility::process::openUrl(address); };
    s.freeSpaceMB = [](const std::wstring& path) { return helper::disk::getFreeSpaceMB(path); };
    s.isValidInstallPath = [](const std::wstring& path) { return helper::disk::isValidInstallPath(path); };
    s.installRoots = [] { return helper::disk::getFixedDrives(); };
    s.quit = [] { platform::MainLoop::quit(); };
    return s;
}

}  // namespace

Services& services() {
    // Built on the first call; resetServices assigns fresh entries to this same object, so
    // references callers hold stay valid.
    static Services current = systemServices();
    return current;
}

void resetServices() { services() = systemServices(); }

}  // namespace ui
