// The game-package job's hand-over to the UI thread: throttled progress, nothing after a cancel.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "model/game_package_job.h"
#include "platform/main_loop.h"

namespace {

// The job throttles progress within each second but always passes on a piece that reaches or
// exceeds the total.
TEST(GamePackageJob, ProgressReachesTheUiThreadAtMostOnceASecondButAlwaysAtTheEnd) {
    utility::initRuntime();
    std::vector<std::pair<uint64_t, uint64_t>> delivered;
    GamePackageJob::Events events;
    events.onProgress = [&](uint64_t d, uint64_t t) { delivered.emplace_back(d, t); };
    auto job = std::make_shared<GamePackageJob>(events);
    std::thread worker([&] {
        // The first piece is delivered, and it starts the one-second window that holds back the
        // piece of 200.
        job->onDownloadProgress("x", 1, 100, 1000);
        job->onDownloadProgress("x", 1, 200, 1000);   // within the second: held back
        job->onDownloadProgress("x", 1, 1000, 1000);  // the last piece: always
        job->onDownloadProgress("x", 1, 1200, 1000);  // past an assumed length: every piece
    });
    worker.join();
    // Pumps the main loop until three deliveries arrive or the 10000 limit runs out; drain then
    // runs anything still queued, so an extra delivery would show up in the comparison.
    ASSERT_TRUE(platform::MainLoop::runUntil([&] { return delivered.size() >= 3; }, 10000));
    platform::MainLoop::drain();
    std::vector<std::pair<uint64_t, uint64_t>> expected = {{100, 1000}, {1000, 1000}, {1200, 1000}};
    EXPECT_EQ(delivered, expected);
}

TEST(GamePackageJob, NothingArrivesAfterCancel) {
    utility::initRuntime();
    int delivered = 0;
    GamePackageJob::Events events;
    events.onProgress = [&](uint64_t, uint64_t) { ++delivered; };
    auto job = std::make_shared<GamePackageJob>(events);
    std::thread worker([&] { job->onDownloadProgress("x", 1, 1000, 1000); });
    worker.join();
    // Cancel comes before the main loop runs, so the progress task posted by the worker finds the
    // job cancelled.
    job->cancel();
    std::weak_ptr<GamePackageJob> weak = job;
    // After this reset, only the posted task can still hold the job, so the job expires only once
    // that task has run and let it go.
    job.reset();
    platform::MainLoop::runUntil([&] { return weak.expired(); }, 5000);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(weak.expired()) << "the dropped task releases the job";
}

}  // namespace
