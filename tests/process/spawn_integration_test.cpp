// Real child processes: start, wait, time-outs, kill by name, browser start, start as another user.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/log.h"
#include "platform/desktop_user.h"
#include "platform/process.h"
#include "platform/system.h"
#include "support/test_env.h"
#include "utility/process.h"
#include "utility/text_codec.h"

namespace {

using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::w;
using Clock = std::chrono::steady_clock;

// The lock lets sink calls from any thread append while the fixture copies the list.
std::mutex g_logLock;
std::vector<std::wstring> g_logged;
void captureSink(const char*, int, const wchar_t* text) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_logged.emplace_back(text);
}

// Polls every 10 ms until `done` holds, returning false once the deadline passes; the default
// 10000 ms allows about 1000 checks.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Ended (or only waiting for its parent to collect it).
bool processGone(int pid) {
    // An empty read counts as gone.
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    // The state letter sits two characters after the last ')', because the command name in
    // parentheses may itself hold ')' or spaces; in "123 (sh) Z 1" it is the 'Z'.
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

class Processes : public ::testing::Test {
protected:
    // The list is cleared under the lock before the sink is installed, so no earlier line survives
    // into this test.
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_logLock);
            g_logged.clear();
        }
        common::setLogSink(&captureSink);
    }
    void TearDown() override { common::setLogSink(nullptr); }

    // Returns a copy, so callers search it without holding the lock.
    std::vector<std::wstring> logged() {
        std::lock_guard<std::mutex> lock(g_logLock);
        return g_logged;
    }
    bool wasLogged(const std::wstring& line) {
        auto lines = logged();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // An executable shell script in the temp folder.
    std::string script(const std::string& name, const std::string& body) {
        std::string path = dir.file(name);
        testing_support::writeFile(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // A script that records its arguments, one per line, after their count, into <name>.out.
    std::string recorder(const std::string& name, int exitCode = 0) {
        std::string out = dir.file(name + ".out");
        // Writes to a .tmp file and renames it, so a test polling for <name>.out never reads it
        // half written.
        return script(name, "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > " + out + ".tmp\nmv " + out +
                                ".tmp " + out + "\nexit " + std::to_string(exitCode) + "\n");
    }
    // A script that waits until the file "gate" exists (at most 30 s), then exits with `exitCode`.
    std::string gated(const std::string& name, int exitCode) {
        // 3000 rounds of 0.01 s give the limit of about 30 s.
        return script(name, "i=0\nwhile [ ! -e " + dir.file("gate") +
                                " ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                "touch " +
                                dir.file(name + ".done") + "\nexit " + std::to_string(exitCode) + "\n");
    }

    TempDir dir;
};

TEST_F(Processes, CreateRunsTheProgramAloneInItsSessionWithSplitArguments) {
    // A descriptor of ours without close-on-exec must not reach the child.
    int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    // Moves the descriptor to 57, the number the probe looks for under /proc/$$/fd.
    ASSERT_EQ(::dup2(leaked, 57), 57);
    ::close(leaked);
    // The probe prints its argument count and arguments, where descriptors 0 and 2 point, "leaked"
    // if 57 is open, field 6 of its stat (the session id) and its own pid; session id equal to pid
    // means session leader.
    std::string probe = script("probe",
                               "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; readlink /proc/$$/fd/0; "
                               "readlink /proc/$$/fd/2; [ -e /proc/$$/fd/57 ] && echo leaked; "
                               "cut -d' ' -f6 /proc/$$/stat; echo $$; } > " +
                                   dir.file("probe.out") + "\n");
    uint32_t pid = 0;
    // The quotes in the parameter text keep "b c" together, giving two arguments "a" and "b c".
    platform::Process child = utility::process::create(w(probe), L"a \"b c\"", false, &pid);
    ::close(57);
    ASSERT_TRUE(child.valid());
    EXPECT_EQ(pid, uint32_t(child.pid()));
    platform::WaitResult r = child.wait(10000);
    ASSERT_EQ(r.status, platform::WaitResult::Status::Ended);
    EXPECT_EQ(r.exitCode, 0);
    std::string p = std::to_string(pid);
    EXPECT_EQ(readFile(dir.file("probe.out")), "2\na\nb c\n/dev/null\n/dev/null\n" + p + "\n" + p + "\n")
        << "arguments, standard streams, no leaked descriptor, session leader";
    EXPECT_TRUE(wasLogged(L"createProcess filename = [" + w(probe) + L"], param = [a \"b c\"], show = 0"));

    // Empty parameters: the program name alone, no empty argument.
    std::string rec = recorder("rec");
    // Empty parameters give the script no arguments, so it records "0".
    platform::Process bare = utility::process::create(w(rec), L"", true);
    ASSERT_TRUE(bare.valid());
    EXPECT_EQ(bare.wait(10000).status, platform::WaitResult::Status::Ended);
    EXPECT_EQ(readFile(dir.file("rec.out")), "0\n");
}

TEST_F(Processes, CreateReportsErrnoForProgramsThatCannotRun) {
    struct Case {
        std::string program;
        int error;
    } cases[] = {
        {dir.file("missing"), ENOENT},
        {"nimbaro-no-such-program-on-path", ENOENT},
        {dir.path(), EACCES},
    };
    // A file without execute bits: create must fail with EACCES and log errno 13.
    testing_support::writeFile(dir.file("plain"), "#!/bin/sh\n");
    ::chmod(dir.file("plain").c_str(), 0644);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        int err = 0;
        // The request lists program, arguments, working folder and environment, in that order, as
        // the call with `sub` below shows.
        EXPECT_FALSE(platform::spawnProcess({c.program, {}, {}, {}}, &err).valid());
        EXPECT_EQ(err, c.error);
    }
    int err = 0;
    EXPECT_FALSE(utility::process::create(w(dir.file("plain")), L"", false, nullptr, &err).valid());
    EXPECT_EQ(err, EACCES);
    EXPECT_TRUE(wasLogged(L"createProcess failed!!! lastError = 13"));
    // A missing installer: the errno a caller puts into its event label.
    EXPECT_FALSE(utility::process::create(w(dir.file("vxinst")), L"-silence", false, nullptr, &err).valid());
    EXPECT_EQ(err, ENOENT);
    // errno itself is also left at ENOENT after the failed create.
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Processes, ExecuteResultsFollowTheExitCode) {
    struct Case {
        int exitCode;
        bool result;
    } cases[] = {{0, true}, {1, false}, {42, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        std::string rec = recorder("exit" + std::to_string(c.exitCode), c.exitCode);
        EXPECT_EQ(utility::process::execute(w(rec), L"x", false, utility::process::kInfinite), c.result);
        EXPECT_TRUE(wasLogged(L"execute exitcode = " + std::to_wstring(c.exitCode) + L" lastError = 0"));
    }

    // A missing program fails in create and again in execute, and each logs errno 2.
    EXPECT_FALSE(utility::process::execute(w(dir.file("missing")), L"", false, 2000));
    EXPECT_TRUE(wasLogged(L"createProcess failed!!! lastError = 2"));
    EXPECT_TRUE(wasLogged(L"execute failed!!! last error = 2"));
}

TEST_F(Processes, ExecuteWithoutWaitingReturnsAtOnce) {
    std::string prog = gated("gated", 1);
    auto start = Clock::now();
    // A timeout of 0 returns true without waiting, although the program later exits 1.
    EXPECT_TRUE(utility::process::execute(w(prog), L"", false, 0)) << "its later exit code does not matter";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(exists(dir.file("gated.done"))) << "the program cannot have ended: its gate is closed";
    testing_support::writeFile(dir.file("gate"), "");
    EXPECT_TRUE(waitFor([&] { return exists(dir.file("gated.done")); }));
}

TEST_F(Processes, ExecuteTimeOutLeavesTheProgramRunning) {
    std::string prog = gated("slow", 0);
    auto start = Clock::now();
    // A 200 ms wait on a program that cannot finish returns false.
    EXPECT_FALSE(utility::process::execute(w(prog), L"", false, 200));
    // It waited (a wait that ends a hair early on a coarse clock still counts).
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_TRUE(wasLogged(L"execute timeout!!!"));
    EXPECT_FALSE(exists(dir.file("slow.done")));
    testing_support::writeFile(dir.file("gate"), "");
    EXPECT_TRUE(waitFor([&] { return exists(dir.file("slow.done")); })) << "it was not killed";
}

TEST_F(Processes, WaitReportsSignalsTimeoutsAndKeepsItsResult) {
    platform::Process child = platform::spawnProcess({gated("sig", 0), {}, {}, {}});
    ASSERT_TRUE(child.valid());
    // wait(0) on a running child returns Timeout without blocking.
    EXPECT_EQ(child.wait(0).status, platform::WaitResult::Status::Timeout);
    ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
    platform::WaitResult r = child.wait(10000);
    EXPECT_EQ(r.status, platform::WaitResult::Status::Ended);
    // A death by signal is reported as 128 plus the signal, so SIGKILL (9) gives 137.
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    r = child.wait(0);
    EXPECT_EQ(r.status, platform::WaitResult::Status::Ended) << "the result is kept after the child was collected";
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);

    // A default-constructed Process has no child, so waiting on it reports Failed.
    platform::Process none;
    EXPECT_EQ(none.wait(0).status, platform::WaitResult::Status::Failed);
}

TEST_F(Processes, SpawnHonoursWorkingFolderAndEnvironment) {
    std::string sub = dir.file("work");
    std::filesystem::create_directory(sub);
    std::string prog = script("env", "{ pwd; echo \"[$NIMBARO_MARK][$HOME]\"; } > " + dir.file("env.out") + "\n");
    // The child's environment is exactly the given list: NIMBARO_MARK is 7 and HOME is empty in
    // the expected "[7][]".
    platform::Process child = platform::spawnProcess({prog, {}, sub, std::vector<std::string>{"NIMBARO_MARK=7"}});
    ASSERT_TRUE(child.valid());
    EXPECT_EQ(child.wait(10000).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("env.out")), sub + "\n[7][]\n");
}

TEST_F(Processes, KillByNameKillsTheWholeTree) {
    // A named program that starts a child of another name, as the emulator starts its helpers.
    std::string name = "qxtree" + std::to_string(::getpid());
    std::string prog = dir.file(name);
    // A copy of /bin/sh under that name, so the running process carries the name looked up.
    std::filesystem::copy_file("/bin/sh", prog);
    ::chmod(prog.c_str(), 0755);
    std::string childFile = dir.file("child");
    // The shell starts sleep in the background, writes its pid and waits on it, so the tree has
    // two processes.
    platform::Process parent =
        utility::process::create(w(prog), w("-c \"sleep 300 & echo $! > " + childFile + "; wait\""), false);
    ASSERT_TRUE(parent.valid());
    ASSERT_TRUE(waitFor([&] {
        std::string text = readFile(childFile);
        // Waits for the trailing newline so stoi never reads a half-written pid.
        return !text.empty() && text.back() == '\n';
    }));
    int child = std::stoi(readFile(childFile));
    ASSERT_FALSE(processGone(child));

    EXPECT_TRUE(utility::process::killByName(w(name), 5000));
    EXPECT_TRUE(wasLogged(L"killByName name = [" + w(name) + L"]"));
    // Two found: the named shell and its sleep child, though the child runs under another name.
    EXPECT_TRUE(wasLogged(L"killByName found = 2, killed = 2, remaining = 0, lastError = 0"));
    platform::WaitResult r = parent.wait(10000);
    EXPECT_EQ(r.status, platform::WaitResult::Status::Ended);
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    EXPECT_TRUE(waitFor([&] { return processGone(child); })) << "the child of the named program survived";

    // Nothing of that name runs any more.
    EXPECT_TRUE(utility::process::killByName(w(name), 1000));
    // A name with nothing running still returns true, with zero found.
    EXPECT_TRUE(wasLogged(L"killByName found = 0, killed = 0, remaining = 0, lastError = 0"));
}

TEST_F(Processes, ShellStartsDetached) {
    std::string rec = recorder("shelled");
    // shell returns without waiting for the program, so the output is awaited with waitFor.
    EXPECT_TRUE(utility::process::shell(w(rec), L"package=com.example.game", true, false));
    EXPECT_TRUE(waitFor([&] { return exists(dir.file("shelled.out")); }));
    EXPECT_EQ(readFile(dir.file("shelled.out")), "1\npackage=com.example.game\n");
    EXPECT_EQ(logged(), (std::vector<std::wstring>{L"shell filename = [" + w(rec) +
                                                       L"], param = [package=com.example.game], runas = 1, show = 0",
                                                   L"shellEx ret . lastError = 0"}));

    EXPECT_FALSE(utility::process::shell(w(dir.file("missing")), L"", false, true));
    EXPECT_TRUE(wasLogged(L"shellEx failed!!! lastError = 2"));
}

// Addresses from the network reach the browser only when they are web addresses.
TEST_F(Processes, OpenUrlPassesOnlyWebAddresses) {
    std::string bin = dir.file("bin");
    std::filesystem::create_directory(bin);
    // PATH holds only the temp bin folder, so the xdg-open found is the fake script.
    ScopedEnv path("PATH", bin);
    std::string p = bin + "/xdg-open";
    testing_support::writeFile(p, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + dir.file("xdg-open.out") + "\n");
    ::chmod(p.c_str(), 0755);
    // Refused: file scheme in either case, a bare path, javascript, an option-like text, http with
    // no host, ftp, an empty text and one with a leading space.
    for (const wchar_t* refused : {L"file:///etc/passwd", L"FILE:///etc/passwd", L"/etc/passwd", L"javascript:alert(1)",
                                   L"--help", L"http://", L"ftp://example.com/x", L"", L" https://example.com/"}) {
        SCOPED_TRACE(utility::wideToUtf8(refused));
        EXPECT_EQ(utility::process::openUrl(refused), 0);
        EXPECT_TRUE(
            wasLogged(std::wstring(L"openUrl refused: only http and https addresses go to the browser: ") + refused));
    }
    // The scheme check ignores case, and the address reaches xdg-open unchanged.
    EXPECT_NE(utility::process::openUrl(L"HTTP://example.com/x"), 0);
    EXPECT_TRUE(waitFor([&] { return readFile(dir.file("xdg-open.out")) == "HTTP://example.com/x\n"; }));
}

TEST_F(Processes, OpenUrlFallsBackToTheBrowserOnlyWhenXdgOpenFails) {
    std::string bin = dir.file("bin");
    std::filesystem::create_directory(bin);
    ScopedEnv path("PATH", bin);
    auto tool = [&](const std::string& name, int exitCode) {
        std::string p = bin + "/" + name;
        testing_support::writeFile(p, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + dir.file(name + ".out") + "\nexit " +
                                          std::to_string(exitCode) + "\n");
        ::chmod(p.c_str(), 0755);
    };
    // '?' and '&' must reach the tool inside one argument, unchanged.
    const std::wstring url = L"https://example.com/a?b=1&c=2";

    // Neither exists.
    EXPECT_EQ(utility::process::openUrl(url), 0);
    EXPECT_TRUE(wasLogged(L"openUrl failed!!! lastError = 2"));

    // Only the browser.
    tool("x-www-browser", 0);
    EXPECT_NE(utility::process::openUrl(url), 0);
    EXPECT_TRUE(waitFor([&] { return readFile(dir.file("x-www-browser.out")) == "https://example.com/a?b=1&c=2\n"; }));

    // xdg-open succeeds: the browser is not started again.
    tool("xdg-open", 0);
    EXPECT_NE(utility::process::openUrl(url), 0);
    EXPECT_TRUE(waitFor([&] { return exists(dir.file("xdg-open.out")); }));
    // xdg-open fails: the browser is started.
    tool("xdg-open", 3);
    EXPECT_NE(utility::process::openUrl(url), 0);
    EXPECT_TRUE(waitFor([&] {
        return readFile(dir.file("x-www-browser.out")) ==
               "https://example.com/a?b=1&c=2\nhttps://example.com/a?b=1&c=2\n";
    }));
    // Two lines: one from the call that succeeded and one from the call that failed.
    EXPECT_EQ(readFile(dir.file("xdg-open.out")), "https://example.com/a?b=1&c=2\nhttps://example.com/a?b=1&c=2\n");
}

TEST_F(Processes, StartAsUserDropsToThatUsersIds) {
    if (!platform::isRoot()) GTEST_SKIP() << "only root can start a program as another user";
    ::chmod(dir.path().c_str(), 0755);
    std::string out = dir.file("out");
    std::filesystem::create_directory(out);
    ::chmod(out.c_str(), 0777);
    std::string prog =
        script("who", "{ id -u; id -g; id -G; pwd; echo \"$HOME|$NIMBARO_MARK|$1\"; } > " + out + "/who.txt\n");
    platform::DesktopUser nobody;
    nobody.uid = 65534;
    nobody.gid = 65534;
    nobody.groups = {65534};
    nobody.home = "/";
    nobody.environment = {"HOME=/", "NIMBARO_MARK=session", "PATH=/usr/bin:/bin"};
    // startAsUser returns 0 on success, otherwise an errno; "package=a b" stays one argument, $1.
    EXPECT_EQ(platform::startAsUser(nobody, {prog, {"package=a b"}, {}, {}}), 0);
    ASSERT_TRUE(waitFor([&] { return readFile(out + "/who.txt").find('|') != std::string::npos; }));
    // Expected: uid, gid and only group 65534, working folder "/" from the user's home when none
    // is given, and HOME and the marker from the user's environment list.
    EXPECT_EQ(readFile(out + "/who.txt"), "65534\n65534\n65534\n/\n/|session|package=a b\n");

    // A missing program and a missing working folder both give ENOENT.
    EXPECT_EQ(platform::startAsUser(nobody, {dir.file("missing"), {}, {}, {}}), ENOENT);
    EXPECT_EQ(platform::startAsUser(nobody, {prog, {}, dir.file("no-such-folder"), {}}), ENOENT);
    platform::DesktopUser root = nobody;
    root.uid = 0;
    // uid 0 is refused with EPERM.
    EXPECT_EQ(platform::startAsUser(root, {prog, {}, {}, {}}), EPERM) << "never as root";
}

TEST_F(Processes, DesktopUserFromSudoWithoutASessionTakesTheUserDatabaseAndOurDisplay) {
    // Without root, findDesktopUser fails and reports EPERM.
    if (!platform::isRoot()) {
        int err = 0;
        EXPECT_FALSE(platform::findDesktopUser(&err));
        EXPECT_EQ(err, EPERM);
        return;
    }
    // SUDO_UID names the user; PKEXEC_UID is removed so only sudo's value is read.
    ScopedEnv sudo("SUDO_UID", "65534");
    ScopedEnv pkexec("PKEXEC_UID", std::nullopt);
    ScopedEnv display("DISPLAY", ":42");
    ScopedEnv secret("NIMBARO_SECRET", "x");
    int err = 0;
    std::optional<platform::DesktopUser> user = platform::findDesktopUser(&err);
    ASSERT_TRUE(user) << err;
    EXPECT_EQ(user->uid, 65534u);
    EXPECT_EQ(user->gid, 65534u);
    // Home and USER come from the user database entry for 65534.
    EXPECT_EQ(user->home, "/nonexistent");
    const auto& env = user->environment;
    EXPECT_NE(std::find(env.begin(), env.end(), "DISPLAY=:42"), env.end());
    EXPECT_NE(std::find(env.begin(), env.end(), "USER=nobody"), env.end());
    EXPECT_NE(std::find(env.begin(), env.end(), "HOME=/nonexistent"), env.end());
    // rfind(prefix, 0) == 0 tests for a prefix; our marker variable must not reach the user's
    // environment.
    for (const auto& e : env) EXPECT_NE(e.rfind("NIMBARO_SECRET=", 0), 0u) << "only session variables pass";
}

}  // namespace
