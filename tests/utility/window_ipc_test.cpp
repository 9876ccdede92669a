#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/log_capture.h"
#include "support/test_env.h"
#include "utility/ui_dispatcher.h"
#include "utility/window_ipc.h"

using namespace utility;
using testing_support::IsolatedHome;
using testing_support::runUiUntil;

namespace {

struct Recorder : IWindowIPCHandle {
    std::vector<std::tuple<unsigned, uintptr_t, intptr_t>> seen;
    int onHandleWindowIPC(unsigned m, uintptr_t w, intptr_t l) override {
        seen.emplace_back(m, w, l);
        return 0;
    }
};

class WindowIpc : public ::testing::Test {
protected:
    void SetUp() override { initRuntime(); }
    IsolatedHome home;  // own runtime folder: own lock and own channel
};

TEST_F(WindowIpc, OnlyUserMessagesAndCopyDataReachTheHandler) {
    Recorder handler;
    WindowIPC endpoint;
    ASSERT_TRUE(endpoint.create(L"{test-endpoint}", &handler));

    WindowIPC peer;
    ASSERT_TRUE(peer.open(L"{test-endpoint}", L""));
    for (unsigned m : {1024u, 1025u, 0x004Au, 15u, 11123u}) EXPECT_TRUE(peer.postMessage(m, 7, -9));
    ASSERT_TRUE(runUiUntil([&] { return handler.seen.size() == 3; }));
    using Seen = std::tuple<unsigned, uintptr_t, intptr_t>;
    EXPECT_EQ(handler.seen, (std::vector<Seen>{{1025u, 7u, -9}, {0x004Au, 7u, -9}, {11123u, 7u, -9}}));
}

TEST_F(WindowIpc, NothingToPostToWithoutAPeer) {
    WindowIPC never;
    EXPECT_FALSE(never.postMessage(11123, 0, 0));
    WindowIPC missing;
    EXPECT_FALSE(missing.open(L"{nobody-listens}", L""));
    EXPECT_FALSE(missing.postMessage(11123, 0, 0));
}

TEST_F(WindowIpc, SecondEndpointOfTheSameNameFails) {
    Recorder handler;
    WindowIPC first, second;
    ASSERT_TRUE(first.create(L"{dup}", &handler));
    EXPECT_FALSE(second.create(L"{dup}", &handler));
}

TEST_F(WindowIpc, SingleInstanceLockIsExclusiveUntilClosed) {
    int first = createSingleInstanceMutex(L"{lock}", false, true);
    ASSERT_GE(first, 0);
    EXPECT_EQ(createSingleInstanceMutex(L"{lock}", false, true), -1);
    closeSingleInstanceMutex(first);
    int again = createSingleInstanceMutex(L"{lock}", false, true);
    EXPECT_GE(again, 0);
    closeSingleInstanceMutex(again);
}

// Without a runtime folder the lock lives in the temp folder, in a folder of the user's own. One that
// another user made first (writable by others) is not used: it could hold the lock forever.
TEST_F(WindowIpc, LockIgnoresATempFolderOthersCanWrite) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    testing_support::ScopedEnv tmp("TMPDIR", temp.path());
    std::string shared = temp.path() + "/nimbaro-" + std::to_string(::getuid());
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);

    int first = createSingleInstanceMutex(L"{lock}", false, true);
    ASSERT_GE(first, 0);
    EXPECT_EQ(createSingleInstanceMutex(L"{lock}", false, true), -1);
    EXPECT_FALSE(std::filesystem::exists(shared + "/{lock}.lock"));
    closeSingleInstanceMutex(first);

    // The user's own private folder is used as before.
    ASSERT_EQ(::chmod(shared.c_str(), 0700), 0);
    int own = createSingleInstanceMutex(L"{lock}", false, true);
    ASSERT_GE(own, 0);
    EXPECT_TRUE(std::filesystem::exists(shared + "/{lock}.lock"));
    closeSingleInstanceMutex(own);
}

// A socket that cannot be opened (here: a runtime folder whose path is too long for a socket address) is
// said in the log; the channel is simply not there, and the lock still works.
TEST_F(WindowIpc, AnEndpointThatCannotBeOpenedIsLogged) {
    testing_support::TempDir temp;
    std::string deep = temp.path() + "/" + std::string(60, 'r') + "/" + std::string(60, 'u');
    std::filesystem::create_directories(deep);
    ::chmod(deep.c_str(), 0700);
    testing_support::ScopedEnv runtime("XDG_RUNTIME_DIR", deep);
    testing_support::LogCapture log;
    Recorder handler;
    WindowIPC endpoint;
    EXPECT_FALSE(endpoint.create(L"{long}", &handler));
    EXPECT_TRUE(log.contains(L"IPC receiver {long} cannot be opened, error = 36")) << log.dump();
    int lock = createSingleInstanceMutex(L"{long}", false, true);
    EXPECT_GE(lock, 0);
    closeSingleInstanceMutex(lock);
}

// The channel's socket is a file in the user's private folder, where nobody else can make one first; one
// left by an instance that ended is taken over.
TEST_F(WindowIpc, TheSocketLivesInThePrivateFolderAndAStaleOneIsReplaced) {
    testing_support::TempDir temp;
    ::chmod(temp.path().c_str(), 0700);
    testing_support::ScopedEnv runtime("XDG_RUNTIME_DIR", temp.path());
    Recorder handler;
    {
        WindowIPC first;
        ASSERT_TRUE(first.create(L"{stale}", &handler));
        EXPECT_TRUE(std::filesystem::is_socket(temp.path() + "/{stale}.sock"));
    }
    ASSERT_TRUE(std::filesystem::is_socket(temp.path() + "/{stale}.sock")) << "what an ended instance leaves";
    WindowIPC again;
    ASSERT_TRUE(again.create(L"{stale}", &handler));
    WindowIPC peer;
    ASSERT_TRUE(peer.open(L"{stale}", L""));
    EXPECT_TRUE(peer.postMessage(11123, 1, 2));
    EXPECT_TRUE(runUiUntil([&] { return handler.seen.size() == 1; }));
}

}  // namespace
