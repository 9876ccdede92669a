/*
 * Finds the user who owns the graphical session and starts programs as that user from a root
 * process. findDesktopUser needs root. It takes the uid from SUDO_UID, then PKEXEC_UID, then the
 * active graphical session. When one of that user's desktop shell processes runs, it copies the
 * ids and session variables from that process's /proc entries; otherwise it takes the ids from the
 * user database and the variables from this process's environment. startAsUser forks, drops to
 * those ids and execs, and reports any failure before exec through a close-on-exec pipe.
 */
#include "platform/desktop_user.h"
#include "platform/file_text.h"
#include "platform/logind.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Read only when no shell process was found, to take this process's own variables as the session
// source.
extern char** environ;

namespace platform {

namespace {

// clang-format off
const char* const kDesktopShells[] = {
    "gnome-shell", "gnome-session-binary", "gnome-flashback", "plasmashell", "ksmserver", "kwin_x11",
    "kwin_wayland", "xfce4-session", "xfce4-panel", "xfdesktop", "mate-session", "mate-panel", "cinnamon",
    "cinnamon-session", "lxsession", "lxqt-session", "lxpanel", "budgie-panel", "budgie-wm", "enlightenment",
    "openbox", "xfwm4", "i3", "sway", "labwc", "wayfire", "Hyprland", "gala", "ukui-session", "dde-desktop",
};
// clang-format on

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Example: "1000" gives 1000. "", "0", "12a", an 11-digit string and 4294967295 or more all give
// nullopt. The 10-digit cap keeps the running value well inside uint64_t.
std::optional<uint32_t> parseUid(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 10) return std::nullopt;
    uint64_t v = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v == 0 || v >= 0xFFFFFFFFull) return std::nullopt;  // root, or the "no user" id
    return uint32_t(v);
}

struct PasswdEntry {
    std::string name;
    std::string home;
    uint32_t gid = 0;
    bool found = false;
};

// Uses a fixed 16 KiB buffer. An unknown uid, or an entry that does not fit, leaves found false.
PasswdEntry lookupUser(uint32_t uid) {
    PasswdEntry out;
    passwd pw{};
    passwd* result = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &result) == 0 && result) {
        out.found = true;
        out.name = pw.pw_name ? pw.pw_name : "";
        out.home = pw.pw_dir ? pw.pw_dir : "";
        out.gid = pw.pw_gid;
    }
    return out;
}

// A bare program name is looked up here, before fork, because the child may only make system calls.
std::string resolveProgram(const std::string& program) {
    // A name containing a slash is used as given. Otherwise the first executable match along PATH
    // wins, with a default list when PATH is unset. An unmatched name is returned unchanged, so
    // execve fails and its errno is reported.
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return program;
}

// Hands the errno to the parent through the pipe. _exit skips atexit handlers and stdio flushing,
// which are not allowed in the forked child.
[[noreturn]] void failChild(int pipeFd, int err) {
    ssize_t ignored = ::write(pipeFd, &err, sizeof err);
    (void)ignored;
    ::_exit(127);
}

}  // namespace

// [SECTION] Pure steps

bool isDesktopShell(const std::string& processName) {
    for (const char* shell : kDesktopShells)
        if (processName == shell) return true;
    return false;
}

// sudo's id wins. A missing or invalid SUDO_UID falls through to PKEXEC_UID.
std::optional<uint32_t> requestedUserId(const std::optional<std::string>& sudoUid,
                                        const std::optional<std::string>& pkexecUid) {
    if (auto uid = parseUid(sudoUid)) return uid;
    return parseUid(pkexecUid);
}

// Returns the first match in table order. Root processes and kernel threads never qualify. With no
// uid, any non-root user's shell does.
std::optional<size_t> chooseSessionProcess(const std::vector<ProcessEntry>& table, std::optional<uint32_t> uid) {
    for (size_t i = 0; i < table.size(); ++i) {
        const ProcessEntry& e = table[i];
        if (e.uid == 0 || e.kernelThread || (uid && e.uid != *uid)) continue;
        for (const char* shell : kDesktopShells)
            if (processNameMatches(e, shell)) return i;
    }
    return std::nullopt;
}

// Takes the first number on the Uid: and Gid: lines, which in /proc status is the real id.
// Example: "Uid:\t1000\t1000\t1000\t1000" gives uid 1000. Both lines are required; Groups: may be
// absent or empty.
std::optional<ProcessIds> parseProcessIds(const std::string& statusText) {
    ProcessIds ids;
    bool haveUid = false, haveGid = false;
    std::istringstream lines(statusText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        uint64_t v = 0;
        if (key == "Uid:" && (fields >> v)) {
            ids.uid = uint32_t(v);
            haveUid = true;
        } else if (key == "Gid:" && (fields >> v)) {
            ids.gid = uint32_t(v);
            haveGid = true;
        } else if (key == "Groups:") {
            while (fields >> v) ids.groups.push_back(uint32_t(v));
        }
    }
    if (!haveUid || !haveGid) return std::nullopt;
    return ids;
}

// Splits on NUL and drops empty pieces. Example: "A=1\0\0B=2" gives ["A=1", "B=2"]; a last entry
// without a trailing NUL is kept.
std::vector<std::string> parseEnvironBlock(const std::string& block) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\0', start);
        if (end == std::string::npos) end = block.size();
        if (end > start) out.push_back(block.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Builds only these variables. HOME is taken from the source only when allowed and non-empty. USER
// and LOGNAME are always the given name, and PATH falls back to a default. The display, bus,
// runtime and LANG variables are copied only when present in the source, even if empty.
std::vector<std::string> sessionEnvironment(const std::vector<std::string>& source, bool homeFromSource,
                                            const std::string& home, const std::string& userName) {
    auto find = [&](const char* name) -> std::optional<std::string> {
        std::string prefix = std::string(name) + "=";
        for (const auto& e : source)
            if (startsWith(e, prefix.c_str())) return e.substr(prefix.size());
        return std::nullopt;
    };
    std::vector<std::string> env;
    auto sourceHome = homeFromSource ? find("HOME") : std::nullopt;
    env.push_back("HOME=" + (sourceHome && !sourceHome->empty() ? *sourceHome : home));
    env.push_back("USER=" + userName);
    env.push_back("LOGNAME=" + userName);
    auto path = find("PATH");
    env.push_back("PATH=" + (path && !path->empty() ? *path : std::string("/usr/local/bin:/usr/bin:/bin")));
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "LANG"}) {
        if (auto v = find(name)) env.push_back(std::string(name) + "=" + *v);
    }
    return env;
}

// [SECTION] System steps

std::optional<DesktopUser> findDesktopUser(int* error) {
    // Binding a reference lets every path below set the error without checking for null.
    int ignored = 0;
    int& err = error ? *error : ignored;
    err = 0;
    if (::geteuid() != 0) {
        err = EPERM;
        return std::nullopt;
    }
    auto env = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // Never from a program's name: anyone can start a program called like a desktop shell.
    std::optional<uint32_t> requested = requestedUserId(env("SUDO_UID"), env("PKEXEC_UID"));
    // Used when neither sudo nor pkexec passed a usable uid.
    if (!requested) requested = activeGraphicalSessionUser();
    if (!requested) {
        err = ESRCH;
        return std::nullopt;
    }
    // Only the session environment comes from a shell process, and only from one of that user's own.
    std::vector<ProcessEntry> table = listProcesses();
    std::optional<size_t> shell = chooseSessionProcess(table, requested);

    DesktopUser user;
    std::vector<std::string> source;
    bool homeFromSource = false;
    if (shell) {
        std::string status, block;
        std::string dir = "/proc/" + std::to_string(table[*shell].pid);
        std::optional<ProcessIds> ids;
        if (readSmallFile(dir + "/status", status)) ids = parseProcessIds(status);
        // /proc is read again after the table was listed. An unreadable status, or a process that
        // now runs as root, gives ESRCH.
        if (!ids || ids->uid == 0) {
            err = ESRCH;  // the shell ended or changed since the table was read
            return std::nullopt;
        }
        user.uid = ids->uid;
        user.gid = ids->gid;
        user.groups = ids->groups;
        if (readSmallFile(dir + "/environ", block)) source = parseEnvironBlock(block);
        // Only a shell's own environment may supply HOME; the caller's environment never does.
        homeFromSource = true;
    } else if (requested) {
        // The user asked for has no desktop shell running: their ids from the user database, and the
        // display variables sudo or pkexec kept for us.
        user.uid = *requested;
        for (char** e = environ; e && *e; ++e) source.emplace_back(*e);
    } else {
        err = ESRCH;
        return std::nullopt;
    }

    PasswdEntry pw = lookupUser(user.uid);
    if (!shell) {
        if (!pw.found) {
            err = ESRCH;
            return std::nullopt;
        }
        user.gid = pw.gid;
        // The first call uses 64 slots. When the user is in more groups, getgrouplist fails and
        // sets count to the size it needs, and one more call fills the larger vector. A negative
        // count ends up as no groups.
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count), 0);
        if (getgrouplist(pw.name.c_str(), pw.gid, groups.data(), &count) < 0 && count > 0) {
            groups.resize(size_t(count));
            getgrouplist(pw.name.c_str(), pw.gid, groups.data(), &count);
        }
        groups.resize(size_t(std::max(count, 0)));
        user.groups.assign(groups.begin(), groups.end());
    }
    // A uid without a user database entry is named by its number and gets "/" as home.
    std::string name = pw.found ? pw.name : std::to_string(user.uid);
    std::string home = pw.found && !pw.home.empty() ? pw.home : "/";
    user.environment = sessionEnvironment(source, homeFromSource, home, name);
    // The home reported is the one placed in the environment, whichever source it came from.
    for (const auto& e : user.environment)
        if (startsWith(e, "HOME=")) user.home = e.substr(5);
    return user;
}

// Returns 0 once the program has been exec'd, otherwise an errno value. A root target is refused.
int startAsUser(const DesktopUser& user, const SpawnRequest& request) {
    if (request.program.empty()) return ENOENT;
    if (user.uid == 0) return EPERM;  // this start exists to leave root behind
    // Everything the child needs is prepared here: after fork it may only make system calls.
    std::string program = resolveProgram(request.program);
    // argv[0] is the name as requested, not the path that was resolved from it.
    std::vector<std::string> argvStrings{request.program};
    argvStrings.insert(argvStrings.end(), request.args.begin(), request.args.end());
    std::vector<char*> argv;
    for (auto& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Copies are made because execve needs non-const char pointers. All allocation happens here,
    // before fork.
    std::vector<std::string> envStrings = user.environment;
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<gid_t> groups(user.groups.begin(), user.groups.end());
    // An explicit working folder must be reachable. The home folder is only preferred: if chdir to
    // it fails, the child falls back to "/".
    std::string workingDir = !request.workingDir.empty() ? request.workingDir : user.home;
    const bool mustChdir = !request.workingDir.empty();

    int report[2];
    // Because of O_CLOEXEC, a successful exec closes the write end, and the parent's read then
    // sees end of file. A failure instead delivers the errno as sizeof(int) bytes.
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    pid_t pid = ::fork();
    if (pid < 0) {
        int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return err;
    }
    if (pid == 0) {
        ::close(report[0]);
        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
        int null = ::open("/dev/null", O_RDWR);
        if (null < 0) failChild(report[1], errno);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // Nothing of ours may leak into the user's program; the report pipe closes at exec.
        ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        // setgroups and setgid must run while still root, so they come before setuid. After setuid
        // they would be refused.
        if (::setgroups(groups.size(), groups.data()) != 0) failChild(report[1], errno);
        if (::setgid(user.gid) != 0) failChild(report[1], errno);
        if (::setuid(user.uid) != 0) failChild(report[1], errno);
        if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) {
            if (mustChdir) failChild(report[1], errno);
            if (::chdir("/") != 0) failChild(report[1], errno);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        failChild(report[1], errno);
    }
    ::close(report[1]);
    int childErr = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // A full int means the child failed before exec. It is reaped here, and an errno of 0 is
    // reported as EIO.
    if (n == ssize_t(sizeof childErr)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return childErr ? childErr : EIO;
    }
    // Any other read outcome, end of file included, counts as started. The pid goes to
    // Process::adopt and is released; this function does not wait for it.
    Process::adopt(pid).release();
    return 0;
}

}  // namespace platform
