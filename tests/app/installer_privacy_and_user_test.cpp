// The installer's respect for the person running it: no analytics when they say so, and a start with
// sudo that installs for them rather than for root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "installer_run.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"

using namespace testing_support;

namespace {

// The stand-in emulator as the campaign's installer, no game.
void serveEmulator(TestServer& server) {
    // The fake emulator is served as the campaign's installer, so a run that finishes and starts
    // it gives both tests their end marker, qxplayer.args.jsonl.
    server.addFile("emulator-setup", readFile(NIMBARO_FAKE_EMULATOR));
    // The variant document names the served file under "kvr9"; no openid config route is set, so
    // the campaign brings no game.
    server.setRoute("/player_files/en/tavrel",
                    R"({"json": {"kvr9": {"ver": "9.0.1", "url": ")" + server.url("/emulator-setup") + R"("}}})");
}

// Both ways of turning analytics off must leave the server without a single /mp/collect request
// and log their reason exactly once.
TEST(InstallerRun, SilentRunWithAnalyticsTurnedOffSendsNoEvent) {
    struct Case {
        const char* what;
        // std::nullopt follows the env map's convention, as in BuildTreeHome::env, of leaving the
        // variable out, so the second case tests the command-line switch alone.
        std::optional<std::string> doNotTrack;
        // Passed as one argv entry, so "silent=1|analytics=0" reaches the program as a single
        // argument.
        std::string commandLine;
        // The text is narrowed below by copying each wide character into one char, which keeps
        // ASCII as is.
        const wchar_t* logged;
    } cases[] = {
        {"DO_NOT_TRACK=1", "1", "silent=1", L"analytics off (DO_NOT_TRACK=1)"},
        {"analytics=0", std::nullopt, "silent=1|analytics=0", L"analytics off (analytics=0)"},
    };
    // Each case gets a fresh server and home, so request counts and log searches start from
    // nothing.
    for (const auto& c : cases) {
        TestServer server;
        ASSERT_TRUE(server.ok());
        serveEmulator(server);
        BuildTreeHome home;
        auto env = home.env(server.writeDeploymentFile());
        // Assigning always overrides what the test process inherited; a set DO_NOT_TRACK there
        // would otherwise leak into the second case.
        env["DO_NOT_TRACK"] = c.doNotTrack;
        std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
        auto result = runProgram({exe, c.commandLine}, env, 120000, home.path());
        ASSERT_TRUE(result.has_value()) << c.what;
        EXPECT_EQ(*result, 0) << c.what << readFile(home.path() + "/stderr.txt") << home.log();
        // The emulator may start after the installer has exited, so its record is polled for
        // before the requests are counted.
        EXPECT_TRUE(waitUntil([&] {
            return std::filesystem::exists(home.path() + "/Nimbaro/Nimbaro9/qxplayer.args.jsonl");
        })) << c.what;
        // Counts by path alone, so even a post whose body eventsOf would skip makes the case fail.
        size_t posts = 0;
        for (const auto& r : server.requests()) posts += r.path == "/mp/collect";
        EXPECT_EQ(posts, 0u) << c.what;
        std::string log = home.log();
        std::string said = std::string(c.logged, c.logged + std::wcslen(c.logged));
        size_t first = log.find(said);
        EXPECT_NE(first, std::string::npos) << c.what << log;
        // Searching again from just past the first hit finds a second copy of the same line.
        EXPECT_EQ(log.find(said, first + 1), std::string::npos) << c.what << ": said once";
    }
}

// A failed stat yields 0, root's uid, so a missing path fails every comparison with the user's
// non-zero uid.
uint32_t ownerOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_uid : 0;
}

TEST(InstallerRun, SilentRunWithSudoInstallsForTheUserWhoAskedAndStartsTheEmulatorAsThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root (a sudo start is what is tested)";
    if (!std::filesystem::exists("/usr/sbin/useradd")) GTEST_SKIP() << "useradd missing";
    // uid() stays 0 when useradd fails or the new home cannot be stat'ed.
    ThrowAwayUser user;
    ASSERT_NE(user.uid(), 0u) << "useradd failed";
    TestServer server;
    ASSERT_TRUE(server.ok());
    serveEmulator(server);
    // The user reads the deployment settings and the test CA, as they would read a system-wide file.
    std::filesystem::path serverDir = std::filesystem::path(server.root()).parent_path();
    ::chmod(serverDir.c_str(), 0755);
    // The root run's HOME and XDG folders point here, so any file written for root rather than the
    // user lands under it.
    BuildTreeHome home;  // root's own home in this run: nothing may land there
    auto env = home.env(server.writeDeploymentFile());
    // Replaces the nullopt that BuildTreeHome::env sets for SUDO_UID, making the run look like a
    // sudo start by this user.
    env["SUDO_UID"] = std::to_string(user.uid());
    std::string exe = copyInstaller(user.home(), "nimbaro9_en_12345_x");
    ::chmod(exe.c_str(), 0755);

    // The last argument is the folder whose stderr.txt is read below, kept in root's home.
    auto result = runProgram({exe, "silent=1"}, env, 120000, home.path());
    ASSERT_TRUE(result.has_value());
    // Read from the user's home instead of home.log(), since the run's state is expected to move
    // there.
    std::string log = readFile(user.home() + "/.local/state/downloader/downloader.log");
    EXPECT_EQ(*result, 0) << readFile(home.path() + "/stderr.txt") << log;

    std::string folder = user.home() + "/Nimbaro/Nimbaro9";
    EXPECT_EQ(ownerOf(folder), user.uid());
    EXPECT_EQ(ownerOf(user.home() + "/.local/state/downloader/downloader.log"), user.uid());
    EXPECT_NE(log.find("started as root, running as user " + std::to_string(user.uid())), std::string::npos) << log;
    // The stand-in emulator writes its record as whoever runs it.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(folder + "/qxplayer.args.jsonl"); }));
    EXPECT_EQ(ownerOf(folder + "/qxplayer.args.jsonl"), user.uid());
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/Nimbaro"));
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/.local/state/downloader"));
}

}  // namespace
