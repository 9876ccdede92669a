/*
 * Runs update-desktop-database quietly on the folder and maps the outcome: a spawn that fails with
 * ENOENT gives NoTool, and only exit code 0 within 10 s gives Refreshed.
 */
#include "platform/desktop_entries.h"

#include <cerrno>

#include "platform/process.h"

namespace platform {

MenuRefresh refreshApplicationMenu(const std::string& applicationsFolder) {
    int error = 0;
    Process tool = spawnProcess({"update-desktop-database", {"-q", applicationsFolder}, {}, {}}, &error);
    if (!tool.valid()) return error == ENOENT ? MenuRefresh::NoTool : MenuRefresh::Failed;
    WaitResult r = tool.wait(10000);
    return r.status == WaitResult::Status::Ended && r.exitCode == 0 ? MenuRefresh::Refreshed : MenuRefresh::Failed;
}

}  // namespace platform
