// Simultaneous starts of the installer: one keeps running, every other one hands over to it and ends.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include "installer_run.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"

using namespace testing_support;

namespace {

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The starts that lose the race may come before the first has opened its socket: each still reaches it.
TEST(SingleInstance, EveryOneOfTwentySimultaneousStartsHandsOver) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    constexpr int kStarts = 20;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        BuildTreeHome home;
        auto env = home.env(server.writeDeploymentFile());
        std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
        std::vector<std::unique_ptr<ChildProcess>> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{exe}, env));
        // A start that lost ends within its two seconds of hand-over; the one that won keeps running.
        std::vector<bool> ended(kStarts, false);
        int handedOver = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (int i = 0; i < kStarts; ++i) {
                    if (ended[i]) continue;
                    if (std::optional<int> code = starts[i]->wait(0)) {
                        ended[i] = true;
                        EXPECT_EQ(*code, 0);
                        ++handedOver;
                    }
                }
                return handedOver == kStarts - 1;
            },
            60000))
            << handedOver << " starts ended";
        std::unique_ptr<ChildProcess> first;
        for (int i = 0; i < kStarts; ++i)
            if (!ended[i]) first = std::move(starts[i]);
        ASSERT_TRUE(first);
        EXPECT_TRUE(waitUntil([&] { return occurrences(home.log(), "onHandleWindowIPC, msg = 11123") == kStarts - 1; }))
            << occurrences(home.log(), "onHandleWindowIPC, msg = 11123") << " hand-overs arrived\n"
            << home.log();
        EXPECT_EQ(home.log().find("hand-over to the running installer gave up"), std::string::npos);
        first->signal(SIGTERM);
        EXPECT_EQ(first->wait(10000), std::optional<int>(0));
    }
}

}  // namespace
