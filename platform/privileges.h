#pragma once
// Leaving root at start: an installer started with sudo or pkexec (or as root inside someone's desktop
// session) runs again as the desktop user, so that every file it writes and the emulator it starts belong
// to that user. Called first thing in main, before any thread, lock or log exists.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Set in the environment of the process started again; a root process that finds it never starts again.
inline constexpr const char* kAsUserMarker = "NIMBARO_STARTED_AS_USER";

// The environment of the run as the user: the user's session environment, then from the installer's own
// environment every NIMBARO_* entry, DO_NOT_TRACK, the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and the
// sanitizers' options, which replace the session's, then the marker. Pure.
std::vector<std::string> asUserEnvironment(const std::vector<std::string>& session,
                                           const std::vector<std::string>& own);

struct AsUserOutcome {
    enum class Kind {
        NotRoot,        // nothing to do
        Marked,         // root although the marker is set: running on as root rather than looping
        NoDesktopUser,  // root with nobody to run as: the emulator's token start stays
        NotPossible,    // that user cannot run this executable, or a step failed
    };
    Kind kind = Kind::NotRoot;
    uint32_t uid = 0;  // NotPossible: the user
    int error = 0;     // NotPossible: errno of `step`
    std::string step;
};

// As root with a desktop user (see platform/desktop_user.h), replaces the process with this executable
// run as that user: same arguments, asUserEnvironment, the same working folder when the user may use it
// (else their home). Returns only when it did not.
AsUserOutcome runAsDesktopUser(char** argv);

}  // namespace platform
