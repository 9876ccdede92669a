#include "platform/privileges.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/desktop_user.h"
#include "platform/system.h"

extern char** environ;

namespace platform {

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

bool keptFromOwn(const std::string& entry) {
    std::string name = nameOf(entry);
    if (startsWith(name, "NIMBARO_")) return name != kAsUserMarker;
    for (const char* kept : {"DO_NOT_TRACK", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        if (name == kept) return true;
    // An instrumented build keeps its checkers' settings (suppressions and the like).
    for (const char* kept : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (name == kept) return true;
    return false;
}

bool ownedBy(const std::string& path, uint32_t uid) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && st.st_uid == uid;
}

// Root's runtime folder and bus are no use to the user (sudo may pass them on): the user's own, or none.
void fitSessionToUser(std::vector<std::string>& env, uint32_t uid) {
    std::string own = "/run/user/" + std::to_string(uid);
    bool ownRuntime = ownedBy(own, uid);
    for (auto it = env.begin(); it != env.end();) {
        std::string name = nameOf(*it), value = it->substr(name.size() + 1);
        bool drop = false;
        if (name == "XDG_RUNTIME_DIR") drop = !ownedBy(value, uid);
        if (name == "DBUS_SESSION_BUS_ADDRESS" && startsWith(value, "unix:path="))
            drop = !ownedBy(
                value.substr(10, value.find(',') == std::string::npos ? std::string::npos : value.find(',') - 10), uid);
        it = drop ? env.erase(it) : it + 1;
    }
    auto has = [&](const char* name) {
        for (const auto& e : env)
            if (nameOf(e) == name) return true;
        return false;
    };
    if (ownRuntime && !has("XDG_RUNTIME_DIR")) env.push_back("XDG_RUNTIME_DIR=" + own);
    if (ownRuntime && !has("DBUS_SESSION_BUS_ADDRESS") && ownedBy(own + "/bus", uid))
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + own + "/bus");
}

// Whether the user may run the executable and use the working folder, tried with their ids as effective
// ids and root's restored after.
int tryAsUser(const DesktopUser& user, const std::string& exe, bool& cwdUsable) {
    int count = ::getgroups(0, nullptr);
    std::vector<gid_t> saved(size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, saved.data()) < 0) return errno;
    std::vector<gid_t> groups(user.groups.begin(), user.groups.end());
    int err = 0;
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setegid(user.gid) != 0 || ::seteuid(user.uid) != 0) {
        err = errno;
    } else {
        if (::faccessat(AT_FDCWD, exe.c_str(), X_OK, AT_EACCESS) != 0) err = errno;
        cwdUsable = ::faccessat(AT_FDCWD, ".", R_OK | X_OK, AT_EACCESS) == 0;
    }
    if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(saved.size(), saved.data()) != 0) {
        // Half-dropped ids are worse than either state: stop here.
        std::perror("restoring root's ids");
        ::_exit(127);
    }
    return err;
}

// Root's descriptors and terminal stay with root: nothing above 2 is handed on, standard input is /dev/null,
// standard output and error stay only when they are the user's own terminal, and the run as the user gets
// a session of its own, without a controlling terminal. A process group leader cannot start a session:
// then a child does, and this process waits for it and ends with its status.
int detachFromRoot(uint32_t uid) {
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return errno;
    ::dup2(null, 0);
    for (int fd : {1, 2}) {
        struct stat st {};
        bool usersTerminal = ::isatty(fd) && ::fstat(fd, &st) == 0 && st.st_uid == uid;
        if (!usersTerminal) ::dup2(null, fd);
    }
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    if (::setsid() >= 0) return 0;
    pid_t child = ::fork();
    if (child < 0) return errno;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return ::setsid() >= 0 ? 0 : errno;
}

}  // namespace

std::vector<std::string> asUserEnvironment(const std::vector<std::string>& session,
                                           const std::vector<std::string>& own) {
    std::vector<std::string> out;
    for (const auto& e : session) {
        bool replaced = false;
        for (const auto& o : own)
            if (keptFromOwn(o) && nameOf(o) == nameOf(e)) replaced = true;
        if (!replaced && nameOf(e) != kAsUserMarker) out.push_back(e);
    }
    for (const auto& o : own)
        if (keptFromOwn(o)) out.push_back(o);
    out.push_back(std::string(kAsUserMarker) + "=1");
    return out;
}

AsUserOutcome runAsDesktopUser(char** argv) {
    AsUserOutcome outcome;
    if (!isRoot()) return outcome;
    if (environment(kAsUserMarker)) {
        outcome.kind = AsUserOutcome::Kind::Marked;
        return outcome;
    }
    std::optional<DesktopUser> user = findDesktopUser();
    if (!user) {
        outcome.kind = AsUserOutcome::Kind::NoDesktopUser;
        return outcome;
    }
    outcome.kind = AsUserOutcome::Kind::NotPossible;
    outcome.uid = user->uid;
    auto fail = [&](const char* step, int err) {
        outcome.step = step;
        outcome.error = err;
        return outcome;
    };
    std::string exe = executablePath();
    if (exe.empty()) return fail("executable path", ENOENT);
    bool cwdUsable = false;
    if (int err = tryAsUser(*user, exe, cwdUsable)) return fail("access", err);

    std::vector<std::string> own;
    for (char** e = environ; e && *e; ++e) own.emplace_back(*e);
    std::vector<std::string> env = asUserEnvironment(user->environment, own);
    fitSessionToUser(env, user->uid);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int count = ::getgroups(0, nullptr);
    std::vector<gid_t> rootGroups(size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, rootGroups.data()) < 0) return fail("getgroups", errno);
    if (int err = detachFromRoot(user->uid)) {
        std::fprintf(stderr, "cannot leave root's session: %s\n", std::strerror(err));
        ::_exit(127);
    }
    std::vector<gid_t> groups(user->groups.begin(), user->groups.end());
    if (::setgroups(groups.size(), groups.data()) != 0) return fail("setgroups", errno);
    if (::setgid(user->gid) != 0) {
        int err = errno;
        if (::setgroups(rootGroups.size(), rootGroups.data()) != 0) ::_exit(127);
        return fail("setgid", err);
    }
    if (::setuid(user->uid) != 0) {
        int err = errno;
        // Groups are gone already; root without its own groups must not go on.
        std::fprintf(stderr, "cannot change to user %u: %s\n", unsigned(user->uid), std::strerror(err));
        ::_exit(127);
    }
    if (!cwdUsable && (user->home.empty() || ::chdir(user->home.c_str()) != 0)) {
        if (::chdir("/") != 0) {}
    }
    ::execve(exe.c_str(), argv, envp.data());
    std::fprintf(stderr, "cannot start %s as user %u: %s\n", exe.c_str(), unsigned(user->uid), std::strerror(errno));
    ::_exit(127);
}

}  // namespace platform
