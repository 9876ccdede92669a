/*
 * Builds the emulator's path and start parameters and starts it through a hook set that tests can
 * replace. runPlayer asks isRoot, tries the desktop-user start through runWithExplorerToken, and
 * falls back to the shell hook. A missing hook counts as "not root" or as a failed start rather
 * than being called.
 */
#include "model/player_launcher.h"

#include <cerrno>

#include "common/log.h"
#include "platform/desktop_user.h"
#include "platform/process.h"
#include "platform/system.h"
#include "utility/process.h"
#include "utility/text_codec.h"

PlayerLaunchHooks systemPlayerLaunchHooks() {
    PlayerLaunchHooks hooks;
    hooks.isRoot = [] { return platform::isRoot(); };
    hooks.startAsDesktopUser = [](const std::string& executable, const std::vector<std::string>& args) {
        int err = 0;
        std::optional<platform::DesktopUser> user = platform::findDesktopUser(&err);
        // When no desktop user is found, this returns the lookup's errno if it gave one, else
        // ESRCH, so a failure is never reported as 0.
        if (!user) return err ? err : ESRCH;
        return platform::startAsUser(*user, {executable, args, {}, {}});
    };
    hooks.shell = [](const std::wstring& file, const std::wstring& parameters, bool runAs, bool show) {
        return utility::process::shell(file, parameters, runAs, show);
    };
    return hooks;
}

std::wstring playerExecutable(const std::wstring& installPath) {
    // A trailing slash is reused rather than doubled, so "/opt/x/" and "/opt/x" give the same
    // executable path.
    if (!installPath.empty() && installPath.back() == L'/') return installPath + L"qxplayer";
    return installPath + L"/qxplayer";
}

std::wstring packageParameters(const std::wstring& packageName) {
    if (packageName.empty()) return {};
    // Quoted as one argument so the "|"-joined pair reaches the emulator as a single argv entry
    // after playerArguments splits the text.
    return utility::process::quoteArgument(L"downloadpackage=" + packageName + L"|package=" + packageName);
}

std::wstring tokenCommandLine(const std::wstring& executable, const std::wstring& parameters) {
    return L"\"" + executable + L"\" " + parameters;
}

std::vector<std::string> playerArguments(const std::wstring& parameters) {
    return platform::splitCommandLine(utility::wideToUtf8(parameters));
}

int runWithExplorerToken(const std::wstring& executable, const std::wstring& parameters, int* lastError,
                         const PlayerLaunchHooks& hooks) {
    // An unset hook reports ENOSYS, so the caller sees a failure with an errno and falls back to
    // the plain start.
    int err = hooks.startAsDesktopUser
                  ? hooks.startAsDesktopUser(utility::wideToUtf8(executable), playerArguments(parameters))
                  : ENOSYS;
    if (lastError) *lastError = err;
    return err == 0 ? 0 : -1;
}

namespace {
constexpr const char* kRunPlayerFunction = "DownloaderModel::runPlayer";
}  // namespace

bool runPlayer(const std::wstring& installPath, const std::wstring& parameters, const PlayerLaunchHooks& hooks) {
    std::wstring executable = playerExecutable(installPath);
    // When not root, or when the root test hook is unset, only the plain start runs, with runAs
    // true and show false.
    if (!hooks.isRoot || !hooks.isRoot()) return hooks.shell && hooks.shell(executable, parameters, true, false);
    // Logged under the model's step, where support people look for it.
    common::log(kRunPlayerFunction, __LINE__, L"runPlayer no amdin");
    int err = 0;
    // runWithExplorerToken returns only 0 or -1, so anything but -1 means the token start worked.
    if (runWithExplorerToken(executable, parameters, &err, hooks) != -1) return true;
    common::log(kRunPlayerFunction, __LINE__, L"runPlayer no amdin error %d", err);
    // The token start failed, so the plain start is the last attempt and its result is the answer.
    return hooks.shell && hooks.shell(executable, parameters, true, false);
}

bool runPlayerWithPackage(const std::wstring& installPath, const std::wstring& packageName,
                          const PlayerLaunchHooks& hooks) {
    return runPlayer(installPath, packageParameters(packageName), hooks);
}
