#include <gtest/gtest.h>

#include <thread>

#include "platform/main_loop.h"

namespace {

// The loop's first runner owns the UI; a worker never passes the check, whatever it calls.
TEST(UiThread, TheLoopsFirstRunnerIsTheUiThreadAndWorkersAreNot) {
    platform::MainLoop::drain();
    EXPECT_TRUE(platform::MainLoop::isUiThread());

    bool workerIsUi = true;
    std::thread worker([&] {
        platform::MainLoop::drain();  // running the loop elsewhere does not move the UI thread
        workerIsUi = platform::MainLoop::isUiThread();
    });
    worker.join();
    EXPECT_FALSE(workerIsUi);
    EXPECT_TRUE(platform::MainLoop::isUiThread());
}

#ifndef NDEBUG
TEST(UiThreadDeathTest, DebugBuildsStopAUiEntryPointCalledFromAWorker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::MainLoop::drain();
    EXPECT_DEATH(
        {
            std::thread worker([] { NIMBARO_ASSERT_UI_THREAD(); });
            worker.join();
        },
        "UI object used off the UI thread");
}
#endif

}  // namespace
