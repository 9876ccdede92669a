/*
 * Tests AnalyticsReporter: first its pure helpers buildBody and computeClientId against fixed
 * expected strings, then its queue, driven through RecordingPoster. That poster records each post
 * and can hold the worker thread inside a post behind a gate. A queue test closes the gate and
 * waits until the worker is inside the first post. It then queues more events and opens the gate,
 * disables the reporter or shuts it down, and checks the order of the posts, the cap on pending
 * events, and how a stuck post is stopped. Waits go through the poster's condition variable and
 * give up after twenty seconds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "net/analytics_reporter.h"

using net::AnalyticsReporter;

namespace {

// The expected text is compact JSON with members in a fixed order and an event_category of "2.2"
// whatever the event.
TEST(AnalyticsBody, CompactWithFixedCategoryAndMemberOrder) {
    EXPECT_EQ(
        AnalyticsReporter::buildBody(L"3-abc", L"download_run", L"5678"),
        R"({"client_id":"3-abc","events":[{"name":"download_run","params":{"event_category":"2.2","event_label":"5678"}}]})");
}

TEST(AnalyticsBody, Escaping) {
    std::wstring label = L"a\"b\\c/d\b\f\n\r\t";
    label.push_back(wchar_t(0x01));
    label.push_back(wchar_t(0x1F));
    label += L"\x4E2D";
    EXPECT_EQ(AnalyticsReporter::buildBody(L"", L"n", label),
              "{\"client_id\":\"\",\"events\":[{\"name\":\"n\",\"params\":{\"event_category\":\"2.2\","
              "\"event_label\":\"a\\\"b\\\\c/d\\b\\f\\n\\r\\t\\u0001\\u001F\xE4\xB8\xAD\"}}]}");
}

TEST(AnalyticsClientId, FromHardwareAddresses) {
    using Addresses = std::vector<std::vector<uint8_t>>;
    // One address gives a bare hash with no count prefix, unlike the list below.
    EXPECT_EQ(AnalyticsReporter::computeClientId(Addresses{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}),
              L"7598b725a578ee13656d280b6520f326");
    // Sorted by text, joined with "|", prefixed by the count; an all-zero address is skipped.
    EXPECT_EQ(AnalyticsReporter::computeClientId(Addresses{{0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5},
                                                           {0, 0, 0, 0, 0, 0},
                                                           {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
                                                           {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}}),
              L"3-e99255ce2b7e6bea4db93198758ac9e9");
    EXPECT_EQ(AnalyticsReporter::computeClientId(Addresses{}), L"");
    // An all-zero address eight bytes long is skipped too, which leaves no address and so an empty
    // id.
    EXPECT_EQ(AnalyticsReporter::computeClientId(Addresses{{0, 0, 0, 0, 0, 0, 0, 0}}), L"");
}

// A poster that records what it was given and can hold the worker inside a post; like the real transfer it
// gives up when the reporter stops it (such a post is recorded in `stopped`).
struct RecordingPoster {
    // Guards every field below; the tests read them under it.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::string>> posts;
    std::vector<std::string> stopped;
    // While false, each post blocks until the gate opens or the reporter's stop flag is set.
    bool gateOpen = true;
    // Number of posts in progress; a test waits for 1 to know the worker has taken the first event
    // off the queue and is held.
    int inside = 0;

    net::EventPoster poster() {
        return [this](const std::string& url, const std::string& body, const std::atomic<bool>& stop) {
            std::unique_lock<std::mutex> g(lock);
            ++inside;
            changed.notify_all();
            // The stop flag is an atomic that is not tied to this condition variable, so it is
            // polled every 10 ms instead of being waited on.
            while (!changed.wait_for(g, std::chrono::milliseconds(10), [this] { return gateOpen; })) {
                if (stop) break;
            }
            // The gate's state after the loop decides whether the post counts as sent or as
            // stopped.
            if (gateOpen)
                posts.emplace_back(url, body);
            else
                stopped.push_back(body);
            --inside;
            changed.notify_all();
        };
    }
    void open() {
        std::lock_guard<std::mutex> g(lock);
        gateOpen = true;
        changed.notify_all();
    }
    // Returns false after twenty seconds, so an ASSERT_TRUE fails instead of the test hanging.
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, std::chrono::seconds(20), done);
    }
};

// The address whose client id is the first hash expected in FromHardwareAddresses.
std::vector<std::vector<uint8_t>> oneAdapter() { return {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}; }

TEST(AnalyticsReporter, QueuedEventsArePostedInOrderWithClientIdAndProperty) {
    RecordingPoster rec;
    {
        // The poster stands in for the transfer, so this address is only used to build the URL.
        AnalyticsReporter reporter(rec.poster(), L"https://127.0.0.1:1");
        reporter.setAddressSource(oneAdapter);
        reporter.setProperty(L"G-ABCDEFGHIJ", L"secret_secret_secret12");
        // The two events have different first arguments, yet the expected bodies below are built
        // without them.
        reporter.sendEvent(L"anything", L"first", L"1");
        reporter.sendEvent(L"ui", L"second", L"2");
        ASSERT_TRUE(rec.waitFor([&] { return rec.posts.size() == 2; }));
    }
    EXPECT_EQ(rec.posts[0].first,
              "https://127.0.0.1:1/mp/collect?measurement_id=G-ABCDEFGHIJ&api_secret=secret_secret_secret12");
    EXPECT_EQ(rec.posts[0].second, AnalyticsReporter::buildBody(L"7598b725a578ee13656d280b6520f326", L"first", L"1"));
    EXPECT_EQ(rec.posts[1].second, AnalyticsReporter::buildBody(L"7598b725a578ee13656d280b6520f326", L"second", L"2"));
}

// One event is held in the post and 101 are queued behind it; the queue keeps 100, so 1 + 100 =
// 101 posts arrive and label "101" never does.
TEST(AnalyticsReporter, The101stPendingEventIsDropped) {
    RecordingPoster rec;
    rec.gateOpen = false;
    {
        AnalyticsReporter reporter(rec.poster(), L"https://127.0.0.1:1");
        reporter.setAddressSource(oneAdapter);
        reporter.sendEvent(L"ui", L"held", L"0");
        // Waiting here makes sure "held" has already left the queue, so all 101 later events
        // compete for the queue's places.
        ASSERT_TRUE(rec.waitFor([&] { return rec.inside == 1; }));  // the worker is inside the first post
        for (int i = 1; i <= 101; ++i) reporter.sendEvent(L"ui", L"e", std::to_wstring(i));
        {
            std::lock_guard<std::mutex> g(rec.lock);
            rec.gateOpen = true;
        }
        rec.changed.notify_all();
        ASSERT_TRUE(rec.waitFor([&] { return rec.posts.size() == 101; }));
    }
    EXPECT_NE(rec.posts.back().second.find("\"event_label\":\"100\""), std::string::npos);
    for (const auto& p : rec.posts) EXPECT_EQ(p.second.find("\"event_label\":\"101\""), std::string::npos);
}

TEST(AnalyticsReporter, DisablingTakesNoNewEventButKeepsTheQueuedOnes) {
    RecordingPoster rec;
    rec.gateOpen = false;
    {
        AnalyticsReporter reporter(rec.poster(), L"https://127.0.0.1:1");
        reporter.setAddressSource(oneAdapter);
        reporter.sendEvent(L"ui", L"before", L"1");
        reporter.sendEvent(L"ui", L"queued before", L"2");
        ASSERT_TRUE(rec.waitFor([&] { return rec.inside == 1; }));
        // After this, neither a queued event nor an immediate one is accepted.
        reporter.disable();
        reporter.sendEvent(L"ui", L"queued after", L"3");
        reporter.sendEventNow(L"ui", L"now after", L"4");
        // Lets the held post finish; the reporter's destruction then sends "queued before".
        rec.open();
    }  // destruction sends what was queued before
    ASSERT_EQ(rec.posts.size(), 2u);
    EXPECT_NE(rec.posts[0].second.find("\"before\""), std::string::npos);
    EXPECT_NE(rec.posts[1].second.find("queued before"), std::string::npos);
}

// The last events of a run (its outcome) are queued moments before the process ends: shutting down sends
// them, in order, however many are waiting behind a slow one.
TEST(AnalyticsReporter, ShutdownSendsTheQueueInOrder) {
    RecordingPoster rec;
    rec.gateOpen = false;
    // Declared outside the block so it can be joined after the reporter is gone.
    std::thread opener;
    {
        AnalyticsReporter reporter(rec.poster(), L"https://127.0.0.1:1");
        reporter.setAddressSource(oneAdapter);
        for (int i = 1; i <= 5; ++i) reporter.sendEvent(L"ui", L"e", std::to_wstring(i));
        ASSERT_TRUE(rec.waitFor([&] { return rec.inside == 1; }));
        // Opens the gate 300 ms into the shutdown, while shutdown is waiting on the held post.
        opener = std::thread([&rec] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            rec.open();
        });
        reporter.shutdown(AnalyticsReporter::kFlushBudgetMs);
        // Checked before the reporter is destroyed, so it was shutdown itself that sent all five.
        EXPECT_EQ(rec.posts.size(), 5u) << "shutdown returned before the queue was sent";
    }
    opener.join();
    ASSERT_EQ(rec.posts.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(rec.posts[i].second.find("\"event_label\":\"" + std::to_string(i + 1) + "\""), std::string::npos)
            << i;
}

// A post that never ends is stopped once the budget is spent; the rest of the queue is dropped and the
// worker has ended when shutdown returns, so the transfer library can be torn down after it.
TEST(AnalyticsReporter, ShutdownStopsAStuckPostWhenTheBudgetIsSpent) {
    RecordingPoster rec;
    rec.gateOpen = false;
    // No inner scope: the reporter lives until the end of the test, after shutdown has returned.
    AnalyticsReporter reporter(rec.poster(), L"https://127.0.0.1:1");
    reporter.setAddressSource(oneAdapter);
    reporter.sendEvent(L"ui", L"stuck", L"1");
    reporter.sendEvent(L"ui", L"behind", L"2");
    ASSERT_TRUE(rec.waitFor([&] { return rec.inside == 1; }));
    auto before = std::chrono::steady_clock::now();
    // The gate never opens, so the held post can only end through the stop flag once the 200 ms
    // are spent.
    reporter.shutdown(200);
    auto took = std::chrono::steady_clock::now() - before;
    // At least the budget, since the post must not be stopped early; the upper bound leaves room
    // for the poster's 10 ms polling.
    EXPECT_GE(took, std::chrono::milliseconds(200));
    EXPECT_LT(took, std::chrono::seconds(5));
    // Taken because the worker, if it were still running, would write these fields.
    std::lock_guard<std::mutex> g(rec.lock);
    EXPECT_EQ(rec.inside, 0) << "the worker is still inside its post";
    // "behind" is dropped: neither posted nor handed to the poster.
    EXPECT_TRUE(rec.posts.empty());
    ASSERT_EQ(rec.stopped.size(), 1u);
    EXPECT_NE(rec.stopped[0].find("stuck"), std::string::npos);
}

TEST(AnalyticsReporter, SendNowPostsOnTheCallersThread) {
    RecordingPoster rec;
    AnalyticsReporter reporter(rec.poster(), L"https://127.0.0.1:1");
    // No address source was set; the expected body below has an empty client id.
    reporter.sendEventNow(L"ui", L"userCancel", L"12345");
    // Checked without waiting: the post happened on this thread before sendEventNow returned.
    ASSERT_EQ(rec.posts.size(), 1u);  // no waiting: it already happened
    EXPECT_EQ(rec.posts[0].second, AnalyticsReporter::buildBody(L"", L"userCancel", L"12345"));
}

}  // namespace
