// Entry point: leaving root, log folder and file, runtime, application object, message loop, clean-up.
#include <string>

#include "app/download_impl.h"
#include "common/async_log_file.h"
#include "common/log.h"
#include "platform/main_loop.h"
#include "platform/privileges.h"
#include "platform/system.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"
#include "utility/ui_dispatcher.h"

namespace {

// The program's arguments joined into one command line, as the installer's parser expects.
std::wstring joinArguments(int argc, char** argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += L' ';
        line += utility::utf8ToWide(argv[i]);
    }
    return line;
}

void logPrivileges(const platform::AsUserOutcome& outcome) {
    using Kind = platform::AsUserOutcome::Kind;
    switch (outcome.kind) {
        case Kind::NotRoot:
            if (platform::environment(platform::kAsUserMarker))
                common::log("main", __LINE__, L"started as root, running as user %d", int(platform::userId()));
            break;
        case Kind::Marked:
            common::log("main", __LINE__, L"running as root: already started once as the desktop user");
            break;
        case Kind::NoDesktopUser: common::log("main", __LINE__, L"running as root: no desktop user found"); break;
        case Kind::NotPossible:
            common::log("main", __LINE__, L"running as root: user %d cannot run the installer (%s, errno %d)",
                        int(outcome.uid), utility::utf8ToWide(outcome.step), outcome.error);
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A per-user installation: as root with a desktop user known, the run goes on as that user, before the
    // lock and the log exist, so that they and everything after belong to the user.
    platform::AsUserOutcome privileges = platform::runAsDesktopUser(argv);

    std::wstring logDir = utility::ufile::getAppDataPath() + L"/downloader/";
    if (!utility::ufile::exists(logDir)) utility::ufile::makeDir(logDir);
    std::wstring logPath = logDir + L"downloader.log";
    utility::initRuntime();
    common::openLogFile(utility::ufile::toNative(logPath));
    common::log("main", __LINE__, L"\r\n\r\n start run");
    logPrivileges(privileges);

    platform::MainLoop::quitOnTerminationSignals();
    int exitCode = 0;
    {
        DownloadImpl impl;
        if (!impl.entrance(joinArguments(argc, argv), NIMBARO_SKIN_OVERRIDES != 0)) {
            common::flushLogFile();
            return impl.exitCode();
        }
        platform::MainLoop::run();
        impl.exitCleanup();
        exitCode = impl.exitCode();
    }
    common::log("main", __LINE__, L"end run");
    common::flushLogFile();
    return exitCode;
}
