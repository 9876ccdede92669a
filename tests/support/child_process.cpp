/*
 * Starts a child program with posix_spawn. The child gets the test's environment merged with
 * per-name overrides or removals, reads stdin from /dev/null, and writes stdout and stderr to
 * files or to /dev/null. pid_ stays -1 when the spawn fails, which started() reports, and
 * exitCode_ is set once wait() reaps the child. signal() and the destructor act only while no exit
 * code is known; the destructor kills a still-running child and reaps it. runProgram combines one
 * spawn with one wait.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

// environ is declared here so the test's current environment can be copied into the child's.
extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(std::vector<std::string> argv, std::map<std::string, std::optional<std::string>> env,
                           std::string outputDir) {
    // A sorted map keeps one entry per variable. The overrides then replace, add or erase names;
    // for example {"HOME", nullopt} removes HOME.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        size_t eq = entry.find('=');
        // Environment entries without '=' are dropped.
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (auto& [k, v] : env) {
        if (v)
            merged[k] = *v;
        else
            merged.erase(k);
    }
    std::vector<std::string> envStrings;
    for (auto& [k, v] : merged) envStrings.push_back(k + "=" + v);
    // These char* arrays point into envStrings and argv, which both stay alive until posix_spawn
    // has returned.
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string out = outputDir.empty() ? "/dev/null" : outputDir + "/stdout.txt";
    std::string err = outputDir.empty() ? "/dev/null" : outputDir + "/stderr.txt";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Nothing else is inherited: a death test's status pipe held open by a server would hang its parent.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] must be a usable path to the program.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exitCode_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !exitCode_) ::kill(pid_, sig);
}

std::optional<int> ChildProcess::wait(uint32_t timeoutMs) {
    // A reaped child keeps returning its stored code, and a child that never started gives
    // nullopt.
    if (exitCode_ || pid_ <= 0) return exitCode_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        struct rusage usage {};
        // The child is polled with WNOHANG every 5 ms until the deadline, so a time-out of 0 still
        // checks once.
        pid_t r = ::wait4(pid_, &status, WNOHANG, &usage);
        if (r == pid_) {
            // The peak memory comes from the same wait4 call that reaps the child; on Linux
            // ru_maxrss is counted in KiB.
            peakRssKiB_ = usage.ru_maxrss;
            // A death by signal maps to 128 plus the signal number, so SIGKILL (9) gives 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<int> runProgram(const std::vector<std::string>& argv,
                              const std::map<std::string, std::optional<std::string>>& env, uint32_t timeoutMs,
                              const std::string& outputDir) {
    ChildProcess child(argv, env, outputDir);
    if (!child.started()) return std::nullopt;
    return child.wait(timeoutMs);
}

}  // namespace testing_support
