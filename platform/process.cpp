// Child processes: the Process handle (wait, release, background reaping) and starting programs.
#include "platform/process.h"
#include "platform/process_internal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>
#include <utility>

// The process's own environment, which the child gets whenever the request sets none.
extern char** environ;

namespace platform {

// [SECTION] Process

int pidfdOpen(int pid) {
#ifdef SYS_pidfd_open
    // This calls the system call directly with flags 0. Where the headers lack its number, the
    // call always fails with ENOSYS, and callers then poll waitpid or use kill.
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int pidfdSignal(int fd, int sig) {
#ifdef SYS_pidfd_send_signal
    // With null info and flags 0, the signal is sent as kill would send it. A pidfd names the
    // process itself, so a pid reused since it was opened cannot receive the signal.
    return int(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
#else
    (void)fd;
    (void)sig;
    errno = ENOSYS;
    return -1;
#endif
}

// The result is clamped to INT_MAX so it fits poll's timeout. A deadline 2500 ms ahead gives 2500,
// and one 3 ms behind gives 0.
int msLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return int(std::min<int64_t>(left.count(), INT_MAX));
}

namespace {

WaitResult endedFrom(int status) {
    WaitResult r;
    r.status = WaitResult::Status::Ended;
    // A normal exit gives its own status. A death by SIGKILL (9) gives 128 + 9 = 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// Nobody waits for this child any more: a thread does, so it does not stay a zombie.
void reapInBackground(int pid) {
    try {
        // The thread holds only the pid. waitpid is retried on EINTR, and any other failure ends
        // the thread.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch (...) {
        // No thread to spare: the child becomes a zombie until we exit, which harms nobody else.
    }
}

}  // namespace

Process::~Process() { release(); }

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pidfd_(std::exchange(other.pidfd_, -1)), ended_(std::move(other.ended_)) {
    // Moving an optional leaves the source engaged, so it is reset here. The source's release then
    // neither closes anything nor starts a reaper for a child this object now holds.
    other.ended_.reset();
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The child held so far is given up, with its pidfd closed and a background reaper
        // started, before the other's is taken.
        release();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        ended_ = std::move(other.ended_);
        other.ended_.reset();
    }
    return *this;
}

Process Process::adopt(int pid) {
    Process p;
    // A zero or negative pid gives an invalid Process. A failed pidfdOpen leaves pidfd_ at -1, and
    // wait then polls waitpid instead.
    if (pid <= 0) return p;
    p.pid_ = pid;
    p.pidfd_ = pidfdOpen(pid);
    return p;
}

void Process::release() {
    if (pidfd_ >= 0) ::close(pidfd_);
    pidfd_ = -1;
    // Only a child not yet seen to end needs a reaper. Once ended_ is set, wait has already
    // collected it.
    if (pid_ > 0 && !ended_) reapInBackground(pid_);
    pid_ = -1;
    ended_.reset();
}

WaitResult Process::wait(uint32_t timeoutMs) {
    // The child was already reaped, so its pid is not waited on again.
    if (ended_) return *ended_;
    WaitResult failed;
    if (pid_ <= 0) {
        failed.error = ECHILD;
        return failed;
    }
    // The result is stored before the pidfd is closed, so a later wait or release sees the child
    // as collected.
    auto finish = [this](int status) {
        ended_ = endedFrom(status);
        if (pidfd_ >= 0) ::close(pidfd_);
        pidfd_ = -1;
        return *ended_;
    };
    int status = 0;
    // With no deadline, this is a blocking waitpid that is retried only on EINTR.
    if (timeoutMs == kWaitForever) {
        for (;;) {
            pid_t r = ::waitpid(pid_, &status, 0);
            if (r == pid_) return finish(status);
            if (r < 0 && errno == EINTR) continue;
            failed.error = errno;
            return failed;
        }
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The pidfd turns readable when the child ends, so the thread sleeps in poll without repeated
    // wakeups. A readable pidfd only says the child ended; the status still comes from waitpid
    // below.
    if (pidfd_ >= 0) {
        for (;;) {
            pollfd pfd{pidfd_, POLLIN, 0};
            int r = ::poll(&pfd, 1, msLeft(deadline));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                failed.error = errno;
                return failed;
            }
            if (r == 0) {
                // poll may wake a little early; only a passed deadline is a time-out.
                if (msLeft(deadline) > 0) continue;
                WaitResult t;
                t.status = WaitResult::Status::Timeout;
                return t;
            }
            break;
        }
    }
    // Either the pidfd said the child ended, or there is no pidfd and we poll.
    int nap = 1;
    // Without a pidfd, this loop polls with WNOHANG, sleeping 1, 2, 4, 8, 16 and then 20 ms
    // between looks, never past the deadline. A timeoutMs of 0 looks once and returns Timeout.
    for (;;) {
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) return finish(status);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            failed.error = errno;
            return failed;
        }
        int left = msLeft(deadline);
        if (left == 0) {
            WaitResult t;
            t.status = WaitResult::Status::Timeout;
            return t;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(nap, left)));
        nap = std::min(nap * 2, 20);
    }
}

// [SECTION] Spawning

Process spawnProcess(const SpawnRequest& request, int* error) {
    // A null `error` makes err refer to a local, so the code below sets err without checking.
    int ignored = 0;
    int& err = error ? *error : ignored;
    err = 0;
    if (request.program.empty()) {
        err = ENOENT;
        return {};
    }
    std::vector<std::string> argvStrings;
    argvStrings.reserve(request.args.size() + 1);
    // argv[0] is the program string as given, even when programFd supplies the file that runs.
    argvStrings.push_back(request.program);
    argvStrings.insert(argvStrings.end(), request.args.begin(), request.args.end());
    std::vector<char*> argv;
    // These pointers point into argvStrings, which is not changed again before the spawn.
    for (auto& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    char** env = environ;
    if (request.environment) {
        // The environment is copied so data() yields the writable char* that posix_spawn takes,
        // and envp points into this copy.
        envStrings = *request.environment;
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        env = envp.data();
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0, 1 and 2 open /dev/null in the child, so it never shares the caller's
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The checked file itself, not whatever its name means by now.
    constexpr int kProgramFd = 3;
    // The file is duplicated to 3 before the close-from below, which then closes 4 and up. Without
    // programFd, the close-from closes 3 and up.
    if (request.programFd >= 0) posix_spawn_file_actions_adddup2(&actions, request.programFd, kProgramFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, request.programFd >= 0 ? kProgramFd + 1 : 3);
    if (!request.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workingDir.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with no blocked signals and every settable signal at its default action,
    // whatever this process blocks or ignores. SIGKILL and SIGSTOP are left out because they
    // cannot be set, and SETSID puts the child in a new session.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // A bare name such as "xdg-open" is looked up in PATH. A name containing a slash, or any
    // program given by descriptor, is used as a path.
    bool searchPath = request.program.find('/') == std::string::npos && request.programFd < 0;
    // In the child, this names its own descriptor 3, which the file action made the checked file.
    const char* file = request.programFd >= 0 ? "/proc/self/fd/3" : argv[0];
    int rc = searchPath ? posix_spawnp(&pid, file, &actions, &attr, argv.data(), env)
                        : posix_spawn(&pid, file, &actions, &attr, argv.data(), env);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        err = rc;
        return {};
    }
    // The pidfd is opened while the pid cannot yet be reused, since nothing has waited for it.
    return Process::adopt(pid);
}

int runDetached(const SpawnRequest& request) {
    int err = 0;
    Process p = spawnProcess(request, &err);
    // release hands the child to a background reaper, so only the spawn's error is reported.
    p.release();
    return err;
}

int openUrl(const std::string& url) {
    SpawnRequest fallback{"x-www-browser", {url}, {}, {}};
    int err = 0;
    Process opener = spawnProcess({"xdg-open", {url}, {}, {}}, &err);
    // When xdg-open could not be started at all, the fallback's own result is returned.
    if (!opener.valid()) return runDetached(fallback);
    // xdg-open fails when no handler is set up; watch it without blocking the caller.
    try {
        // The thread owns the Process and its wait reaps xdg-open. When xdg-open ends with a
        // nonzero code, x-www-browser is started.
        std::thread([p = std::move(opener), fallback]() mutable {
            WaitResult r = p.wait(kWaitForever);
            if (r.status == WaitResult::Status::Ended && r.exitCode != 0) runDetached(fallback);
        }).detach();
    } catch (...) {}
    return 0;
}

}  // namespace platform
