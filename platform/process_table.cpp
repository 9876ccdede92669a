// The process table from /proc and stopping programs by name with all their descendants.
#include "platform/file_text.h"
#include "platform/process.h"
#include "platform/process_internal.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace platform {

namespace {

// This bit is tested against the flags word, the ninth field of /proc/PID/stat.
constexpr unsigned kPfKthread = 0x00200000;
// comm holds at most 15 characters, so longer program names are cut there.
constexpr size_t kCommLength = 15;

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<ProcessEntry> readEntry(int pid) {
    std::string dir = "/proc/" + std::to_string(pid);
    std::string stat;
    if (!readSmallFile(dir + "/stat", stat)) return std::nullopt;
    // comm may itself contain parentheses or spaces, so it runs from the first '(' to the last
    // ')'. The numeric fields are parsed only after that last ')'.
    size_t open = stat.find('(');
    size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcessEntry e;
    e.pid = pid;
    std::string comm = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long long ppid = 0, pgrp = 0, session = 0, tty = 0, tpgid = 0;
    unsigned long long flags = 0;
    // The fields read are state, ppid, pgrp, session, tty, tpgid and flags, in that order. A line
    // that is shorter or cannot be parsed drops the process.
    if (!(rest >> state >> ppid >> pgrp >> session >> tty >> tpgid >> flags)) return std::nullopt;
    e.ppid = int(ppid);
    e.ended = state == "Z" || state == "X";
    e.kernelThread = (flags & kPfKthread) != 0;
    // The real uid, as a token would carry it; /proc/PID itself belongs to root when the process is not dumpable.
    std::string status;
    if (readSmallFile(dir + "/status", status)) {
        size_t at = status.find("\nUid:");
        // Searching for "\nUid:" keeps the match at a line start. strtoul skips the whitespace
        // after it and stops after the first of the values on that line.
        if (at != std::string::npos) e.uid = uint32_t(std::strtoul(status.c_str() + at + 5, nullptr, 10));
    }

    // readlink adds no terminating null, so only n bytes are used. When it fails, the comm name
    // stands in.
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink((dir + "/exe").c_str(), buf, sizeof buf - 1);
    if (n > 0) {
        std::string exe(buf, size_t(n));
        // A program replaced on disk while it runs still has its old name.
        const std::string deleted = " (deleted)";
        // For example, "/usr/bin/tool (deleted)" becomes "tool" once baseName runs below.
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        e.name = baseName(exe);
    } else {
        e.name = comm;
        e.nameFromComm = true;
    }
    return e;
}

// Only the state character is read, two bytes after the last ')'. A stat file that cannot be read
// counts as gone.
bool isGone(int pid) {
    std::string stat;
    if (!readSmallFile("/proc/" + std::to_string(pid) + "/stat", stat)) return true;
    size_t close = stat.rfind(')');
    // A zombie has ended; only its parent's wait is missing.
    return close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'Z' || stat[close + 2] == 'X');
}

}  // namespace

std::vector<ProcessEntry> listProcesses() {
    std::vector<ProcessEntry> table;
    DIR* d = ::opendir("/proc");
    if (!d) return table;
    while (dirent* ent = ::readdir(d)) {
        const char* s = ent->d_name;
        // Only all-digit entries are processes, so names such as "self" are skipped.
        if (!*s || !std::all_of(s, s + std::strlen(s), [](char c) { return c >= '0' && c <= '9'; })) continue;
        long pid = std::strtol(s, nullptr, 10);
        if (pid <= 0 || pid > INT_MAX) continue;
        // A process may end between readdir and the reading of its files; readEntry then returns
        // nothing and it is left out.
        if (auto e = readEntry(int(pid))) table.push_back(std::move(*e));
    }
    ::closedir(d);
    // readdir order is arbitrary, and the ascending order set here is what processTreesNamed's
    // output follows.
    std::sort(table.begin(), table.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return table;
}

bool processNameMatches(const ProcessEntry& entry, const std::string& name) {
    if (name.empty()) return false;
    // For example, a comm of "verylongprogram" matches "verylongprogramname", whose first 15
    // characters it holds.
    if (entry.nameFromComm) return entry.name == name.substr(0, kCommLength);
    return entry.name == name;
}

std::vector<int> processTreesNamed(const std::vector<ProcessEntry>& table, const std::string& name, int selfPid) {
    // The map of parents to children covers the whole table, zombies and kernel threads included.
    // A descendant is therefore reached even through a parent that has ended.
    std::multimap<int, int> children;  // ppid -> pid
    std::set<int> chosen;
    std::vector<int> pending;
    for (const auto& e : table) {
        children.emplace(e.ppid, e.pid);
        // Only live user processes other than pid 1 and this process start a tree.
        if (e.pid > 1 && e.pid != selfPid && !e.kernelThread && !e.ended && processNameMatches(e, name))
            pending.push_back(e.pid);
    }
    while (!pending.empty()) {
        int pid = pending.back();
        pending.pop_back();
        // A pid reached twice is expanded once. This process is never taken, even as a descendant
        // of a match, so its own children are not reached through it.
        if (pid == selfPid || !chosen.insert(pid).second) continue;
        auto [from, to] = children.equal_range(pid);
        for (auto it = from; it != to; ++it) pending.push_back(it->second);
    }
    std::vector<int> out;
    // Walking the table again gives table order rather than search order. Kernel threads and
    // zombies reached as descendants are dropped here.
    for (const auto& e : table)
        if (chosen.count(e.pid) && !e.kernelThread && !e.ended) out.push_back(e.pid);
    return out;
}

KillResult killProcessesByName(const std::string& name, uint32_t timeoutMs) {
    KillResult result;
    const int self = int(::getpid());
    struct Target {
        int pid;
        int pidfd;
        bool signalled = false;
    };
    std::map<int, Target> targets;
    // The pidfd is preferred, so a reused pid cannot be hit. ENOSYS falls back to kill by pid.
    auto signal = [&](Target& t, int sig) {
        int rc = t.pidfd >= 0 ? pidfdSignal(t.pidfd, sig) : ::kill(t.pid, sig);
        if (rc != 0 && t.pidfd >= 0 && errno == ENOSYS) rc = ::kill(t.pid, sig);
        if (rc == 0 || errno == ESRCH) return true;  // ESRCH: it ended by itself meanwhile
        result.error = errno;
        return false;
    };
    // Pass 1: stop the trees until a fresh look finds nobody new (bounded: a fork bomb must not hold us).
    for (int pass = 0; pass < 8; ++pass) {
        bool added = false;
        for (int pid : processTreesNamed(listProcesses(), name, self)) {
            if (targets.count(pid)) continue;
            // The pidfd is opened before SIGSTOP. A -1 makes every later signal to this target use
            // kill by pid.
            Target t{pid, pidfdOpen(pid)};
            // A stopped process cannot fork, so a later pass can only add children made before the
            // stop.
            signal(t, SIGSTOP);
            targets.emplace(pid, t);
            added = true;
        }
        // There are at most eight passes; a process first seen after them is not signalled.
        if (!added) break;
    }
    // found counts every target, including those whose SIGSTOP failed.
    result.found = int(targets.size());
    // Pass 2: kill.
    for (auto& [pid, t] : targets) {
        // SIGKILL also ends a stopped process, so the earlier stop needs no undoing.
        t.signalled = signal(t, SIGKILL);
        if (t.signalled) ++result.killed;
    }
    // Pass 3: wait for them to end.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int running = 0;
        std::vector<pollfd> fds;
        for (auto& [pid, t] : targets) {
            if (!t.signalled) continue;
            if (t.pidfd >= 0) {
                pollfd p{t.pidfd, POLLIN, 0};
                // A pidfd that polls readable means the process ended; a poll with timeout 0 only
                // looks.
                if (::poll(&p, 1, 0) == 1) continue;
                fds.push_back({t.pidfd, POLLIN, 0});
            } else if (isGone(pid)) {
                continue;
            }
            ++running;
        }
        // remaining holds the count from the last look, whether the loop ends because nothing runs
        // or because the deadline passed.
        result.remaining = running;
        int left = msLeft(deadline);
        if (running == 0 || left == 0) break;
        // Processes without a pidfd are looked at again every few milliseconds.
        int nap = fds.size() == size_t(running) ? left : std::min(left, 10);
        // A pidfd turning readable wakes this poll early. Its return is not checked because the
        // next look counts everything again.
        if (!fds.empty())
            ::poll(fds.data(), fds.size(), nap);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(nap));
    }
    // Pidfds of targets whose SIGKILL failed are closed here as well.
    for (auto& [pid, t] : targets)
        if (t.pidfd >= 0) ::close(t.pidfd);
    return result;
}

}  // namespace platform
