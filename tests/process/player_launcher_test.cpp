/*
 * Tests that the player launch chooses between a start as the desktop user and a plain shell
 * start. FakeSystem hands out hooks that record each request instead of reaching the system, and
 * its token start answers with `tokenResult`. The fixture points the log sink at `g_logged` in
 * SetUp and removes it in TearDown, so each test sees only the lines its own launch wrote.
 */
#include <gtest/gtest.h>

#include "common/log.h"
#include "model/player_launcher.h"

namespace {

// Filled by captureSink and cleared in SetUp, so each test compares only its own launch lines.
std::vector<std::wstring> g_logged;
void captureSink(const char*, int, const wchar_t* text) { g_logged.emplace_back(text); }

// Records what the launch asked of the system; the token start answers `tokenResult`.
struct FakeSystem {
    bool root = false;
    int tokenResult = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> tokenStarts;
    struct Shell {
        std::wstring file, parameters;
        bool runAs, show;
    };
    std::vector<Shell> shells;

    // The lambdas capture `this`, so the hooks must not outlive this FakeSystem; each call appends
    // to tokenStarts or shells, and the shell hook always reports success.
    PlayerLaunchHooks hooks() {
        PlayerLaunchHooks h;
        h.isRoot = [this] { return root; };
        h.startAsDesktopUser = [this](const std::string& exe, const std::vector<std::string>& args) {
            tokenStarts.emplace_back(exe, args);
            return tokenResult;
        };
        h.shell = [this](const std::wstring& file, const std::wstring& parameters, bool runAs, bool show) {
            shells.push_back({file, parameters, runAs, show});
            return true;
        };
        return h;
    }
};

class PlayerLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        g_logged.clear();
        common::setLogSink(&captureSink);
    }
    void TearDown() override { common::setLogSink(nullptr); }
    FakeSystem sys;
};

TEST_F(PlayerLauncher, NotRootStartsPlainlyHiddenAndNeverWithTheToken) {
    // Without root, the executable is the folder plus "qxplayer", the parameters pass unchanged,
    // runAs is true and show is false.
    runPlayer(L"/home/ann/Nimbaro/Nimbaro9/", L"show=true", sys.hooks());
    EXPECT_TRUE(sys.tokenStarts.empty());
    ASSERT_EQ(sys.shells.size(), 1u);
    EXPECT_EQ(sys.shells[0].file, L"/home/ann/Nimbaro/Nimbaro9/qxplayer");
    EXPECT_EQ(sys.shells[0].parameters, L"show=true");
    EXPECT_TRUE(sys.shells[0].runAs);
    EXPECT_FALSE(sys.shells[0].show);
    EXPECT_TRUE(g_logged.empty()) << "the plain branch writes no launch line of its own";
}

TEST_F(PlayerLauncher, RootUsesTheTokenStartWithSplitArguments) {
    sys.root = true;
    // The package name appears twice, as downloadpackage= and package= joined by '|', and the
    // whole text reaches the token start as one argument.
    runPlayerWithPackage(L"/home/ann/Nimbaro/Nimbaro9/", L"com.example.game", sys.hooks());
    ASSERT_EQ(sys.tokenStarts.size(), 1u);
    EXPECT_EQ(sys.tokenStarts[0].first, "/home/ann/Nimbaro/Nimbaro9/qxplayer");
    EXPECT_EQ(sys.tokenStarts[0].second,
              std::vector<std::string>{"downloadpackage=com.example.game|package=com.example.game"});
    EXPECT_TRUE(sys.shells.empty());
    EXPECT_EQ(g_logged, std::vector<std::wstring>{L"runPlayer no amdin"});
}

TEST_F(PlayerLauncher, RootFallsBackToThePlainStartWhenTheTokenStartFails) {
    sys.root = true;
    sys.tokenResult = 3;  // ESRCH: no desktop user found
    // A folder without a trailing slash still gets one before "qxplayer", as the expected
    // "/opt/N9/qxplayer" shows.
    runPlayer(L"/opt/N9", L"", sys.hooks());
    ASSERT_EQ(sys.tokenStarts.size(), 1u);
    EXPECT_TRUE(sys.tokenStarts[0].second.empty()) << "no parameter text, no argument";
    ASSERT_EQ(sys.shells.size(), 1u);
    EXPECT_EQ(sys.shells[0].file, L"/opt/N9/qxplayer");
    EXPECT_EQ(g_logged, (std::vector<std::wstring>{L"runPlayer no amdin", L"runPlayer no amdin error 3"}));

    // runWithExplorerToken returns -1 and copies a non-zero hook result into err; on 0 it returns
    // 0 and sets err back to 0.
    int err = 0;
    EXPECT_EQ(runWithExplorerToken(L"/opt/N9/qxplayer", L"", &err, sys.hooks()), -1);
    EXPECT_EQ(err, 3);
    sys.tokenResult = 0;
    EXPECT_EQ(runWithExplorerToken(L"/opt/N9/qxplayer", L"", &err, sys.hooks()), 0);
    EXPECT_EQ(err, 0);
}

}  // namespace
