/*
 * Exercises VxCurlDownloader's three transfers (file download, memory download and JSON post)
 * against a local HTTPS test server whose routes each test sets through setRoute. The
 * CurlTransfers fixture wraps the shared server in the downloader's global init and cleanup, and
 * restores the stall timeout after each test. Each test checks one or more of: the bytes on disk
 * or in the response string, the progress reports kept by ProgressLog, the requests the server
 * recorded, and the lines in the captured log. A last test, run without the fixture, checks that
 * routes from the server's start configuration and from its control endpoint are both served.
 */
#include "net/vx_curl_downloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "support/log_capture.h"
#include "support/server_fixture.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"

using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

// Whole milliseconds elapsed on the steady clock since start; duration_cast truncates, so 999.9 ms
// reads as 999.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// libcurl keeps no TLS state between transfers, so one server serves the whole suite.
class CurlTransfers : public ServerFixture {
protected:
    // The downloader's global state is set up before the base fixture starts the shared server,
    // and TearDownTestSuite undoes the two in reverse order, so every transfer in the suite runs
    // inside that global state.
    static void SetUpTestSuite() {
        VxCurlDownloader::globalInit();
        ServerFixture::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        ServerFixture::TearDownTestSuite();
        VxCurlDownloader::globalCleanup();
    }
    void TearDown() override {
        // The stall timeout is a static setting that StalledOrCutTransfersFail lowers to 1500 ms,
        // so it is put back to 60000 ms here, before the base teardown, to keep the short value
        // out of later tests.
        VxCurlDownloader::setStallTimeoutMs(60000);
        ServerFixture::TearDown();
    }
};

// Records each progress callback with the time it arrived, so tests can check both the percentages
// and the spacing between reports; the returned function captures this, so the log must outlive
// any transfer that calls it.
struct ProgressLog {
    std::vector<std::pair<Clock::time_point, int>> calls;
    VxCurlDownloader::ProgressFunction function() {
        return [this](int percent) { calls.emplace_back(Clock::now(), percent); };
    }
};

TEST_F(CurlTransfers, FileAndMemoryDownloadsCarryTheExactBytes) {
    // Sizes 0, 1 and 300000 cover an empty body, a single byte and a body of several hundred
    // kilobytes.
    for (size_t size : {size_t(0), size_t(1), size_t(300000)}) {
        SCOPED_TRACE(size);
        std::string bytes = patternBytes(size);
        server().addFile("blob.bin", bytes);
        ProgressLog progress;
        std::string path = dir.file("blob.bin");
        auto start = Clock::now();
        ASSERT_TRUE(VxCurlDownloader::downloadFile(w(path), url("/blob.bin"), progress.function())) << log.dump();
        long long took = msSince(start);
        EXPECT_EQ(readFile(path), bytes);
        // A download that ends within a second reports once (the first report is never held back).
        if (size > 0 && took < 1000) {
            EXPECT_EQ(progress.calls.size(), 1u);
        }
        // No report ever says 100, not even for a transfer that completes.
        for (auto& [when, percent] : progress.calls) EXPECT_LT(percent, 100);

        // response starts as "stale", so the equality below shows that downloadMemory replaces the
        // string rather than appending to it; for size 0 the result must be empty.
        std::string response = "stale";
        ASSERT_TRUE(VxCurlDownloader::downloadMemory(url("/blob.bin"), response));
        EXPECT_EQ(response, bytes);
    }
    // Both success lines must appear in the log; the second carries the 300000-byte size of the
    // largest download.
    EXPECT_TRUE(log.contains(L"curl download  file sucess"));
    EXPECT_TRUE(log.contains(L"curl download sucess 300000"));
}

TEST_F(CurlTransfers, ProgressComesAtMostOnceASecondAndNeverReachesHundred) {
    std::string bytes = patternBytes(64 * 1024);
    server().addFile("slow.bin", bytes);
    // At a rate of 20000, the 65536-byte body takes about 3.3 s (65536 / 20000), which is long
    // enough for more than one report.
    ASSERT_TRUE(server().setRoute("/slow.bin", R"({"rate": 20000})"));
    ProgressLog progress;
    ASSERT_TRUE(VxCurlDownloader::downloadFile(w(dir.file("slow.bin")), url("/slow.bin"), progress.function()));
    EXPECT_EQ(readFile(dir.file("slow.bin")), bytes);

    ASSERT_GE(progress.calls.size(), 2u) << "a download of about 3 s reports more than once";
    for (size_t i = 0; i < progress.calls.size(); ++i) {
        EXPECT_LT(progress.calls[i].second, 100);
        if (i == 0) continue;
        // Percentages never go down from one report to the next.
        EXPECT_GE(progress.calls[i].second, progress.calls[i - 1].second);
        auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(progress.calls[i].first -
                                                                         progress.calls[i - 1].first);
        // The bound is 990 ms rather than 1000, which leaves room for timer jitter while still
        // proving that reports are spaced about a second apart.
        EXPECT_GE(gap.count(), 990) << "call " << i;
    }
}

TEST_F(CurlTransfers, NoProgressWithoutAContentLength) {
    std::string bytes = patternBytes(30000);
    server().addFile("unsized.bin", bytes);
    // Without a Content-Length there is no total to compute a percentage from, so no report is
    // expected; the rate of 15000 stretches the 30000-byte body to about 2 s, long enough that a
    // report would otherwise be due.
    ASSERT_TRUE(server().setRoute("/unsized.bin", R"({"no_content_length": true, "rate": 15000})"));
    ProgressLog progress;
    ASSERT_TRUE(VxCurlDownloader::downloadFile(w(dir.file("u.bin")), url("/unsized.bin"), progress.function()));
    EXPECT_EQ(readFile(dir.file("u.bin")), bytes);
    EXPECT_TRUE(progress.calls.empty());
}

TEST_F(CurlTransfers, ErrorStatusesFailEveryTransfer) {
    // Client and server error codes alike must fail all three transfers.
    for (int status : {400, 404, 500}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(
            server().setRoute("/err", "{\"status\": " + std::to_string(status) + ", \"body\": \"error page\"}"));
        // Starting from "untouched" shows that a failing memory or post transfer never writes the
        // error page into response.
        std::string response = "untouched";
        EXPECT_FALSE(VxCurlDownloader::downloadMemory(url("/err"), response));
        EXPECT_FALSE(VxCurlDownloader::postRequest(url("/err"), "{}", response));
        EXPECT_EQ(response, "untouched");
        EXPECT_FALSE(VxCurlDownloader::downloadFile(w(dir.file("err.bin")), url("/err"), {}));
        // A file may be left at the path after a failure, but it must not hold the error body.
        EXPECT_NE(readFile(dir.file("err.bin")), "error page");
    }
    EXPECT_TRUE(log.contains(L"curl download error HTTP response code said error")) << log.dump();
    EXPECT_TRUE(log.contains(L"curl download file error HTTP response code said error"));
}

// Whoever controls a plain-http leg would choose what arrives: a transfer that began on https stays there.
TEST_F(CurlTransfers, RedirectsNeverLeaveHttps) {
    // A second, plain-HTTP server supplies the http leg; its count of recorded requests shows
    // whether a refused redirect was ever followed.
    TestServer plain(R"({"plain": true})");
    ASSERT_TRUE(plain.ok());
    plain.addFile("evil.bin", "from plain http");
    server().addFile("good.bin", "from https");
    // Each case names the server that issues the redirect and the Location it redirects to; body
    // is what both the memory and the file transfer must yield.
    struct Case {
        const char* name;
        const TestServer* from;
        std::string location;
        const char* body;  // nullptr: refused
    } cases[] = {
        {"https to http", &server(), plain.url("/evil.bin"), nullptr},
        {"HTTPS to http", &server(), plain.url("/evil.bin"), nullptr},
        {"https to file", &server(), "file:///etc/passwd", nullptr},
        {"https to https", &server(), server().url("/good.bin"), "from https"},
        {"http to https", &plain, server().url("/good.bin"), "from https"},
        {"http to http", &plain, plain.url("/evil.bin"), "from plain http"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The location is embedded as a JSON string, so the /hop route on the chosen server
        // answers with a redirect there.
        ASSERT_TRUE(c.from->setRoute("/hop", R"({"location": )" + jsonQuoted(c.location) + "}"));
        std::string start = c.from->url("/hop");
        // For the upper-case case, the first five characters of the start URL ("https") are
        // replaced with "HTTPS", so the check on where a transfer began must not depend on letter
        // case.
        if (std::string(c.name).rfind("HTTPS", 0) == 0) start.replace(0, 5, "HTTPS");
        size_t plainBefore = plain.requests().size();
        std::string response;
        EXPECT_EQ(VxCurlDownloader::downloadMemory(start, response), c.body != nullptr);
        std::string file = dir.file(std::string(c.name) + ".bin");
        EXPECT_EQ(VxCurlDownloader::downloadFile(w(file), start, {}), c.body != nullptr);
        if (c.body) {
            EXPECT_EQ(response, c.body);
            EXPECT_EQ(readFile(file), c.body);
        } else {
            EXPECT_NE(readFile(file), "from plain http");
            // The plain server's request count must not change, which shows the refusal comes
            // before any request is sent to it.
            EXPECT_EQ(plain.requests().size(), plainBefore) << "the http leg was never asked";
        }
    }
    EXPECT_TRUE(log.contains(L"redirect from https to http refused: http://")) << log.dump();
}

TEST_F(CurlTransfers, FileDownloadsFollowFiveRedirectsOthersFollowLongerChains) {
    server().addFile("target.bin", "payload");
    // The /five and /six routes send chains of five and six redirects; a file download stops at
    // six hops, while memory downloads and posts follow the six-hop chain to its end.
    ASSERT_TRUE(server().setRoute("/five", R"({"redirect": 5, "file": "target.bin"})"));
    ASSERT_TRUE(server().setRoute("/six", R"({"redirect": 6, "file": "target.bin"})"));
    ASSERT_TRUE(server().setRoute("/six-post", R"({"redirect": 6, "body": "posted"})"));

    EXPECT_TRUE(VxCurlDownloader::downloadFile(w(dir.file("five.bin")), url("/five"), {}));
    EXPECT_EQ(readFile(dir.file("five.bin")), "payload");
    EXPECT_FALSE(VxCurlDownloader::downloadFile(w(dir.file("six.bin")), url("/six"), {}));
    EXPECT_TRUE(log.contains(L"Number of redirects hit maximum amount")) << log.dump();

    std::string response;
    EXPECT_TRUE(VxCurlDownloader::downloadMemory(url("/six"), response));
    EXPECT_EQ(response, "payload");
    // The post also follows a six-hop chain and ends on the body set for that route.
    EXPECT_TRUE(VxCurlDownloader::postRequest(url("/six-post"), "{}", response));
    EXPECT_EQ(response, "posted");
}

TEST_F(CurlTransfers, PostSendsUtf8JsonWithTheFixedContentTypeFirst) {
    ASSERT_TRUE(server().setRoute("/mp/collect", R"({"json": {"ok": true}})"));
    // The label holds non-ASCII UTF-8 bytes written as escapes, so the source encoding cannot
    // alter them, and the server must receive them byte for byte.
    std::string body = "{\"label\":\"\xE4\xB8\xAD\xE6\x96\x87 \xC3\xBC\"}";
    std::string response;
    // The extra headers must follow Content-Type, in the order they are given.
    ASSERT_TRUE(VxCurlDownloader::postRequest(url("/mp/collect?measurement_id=G-1"), body, response,
                                              {"X-First: 1", "X-Second: 2"}));
    EXPECT_EQ(response, R"({"ok": true})");

    auto requests = server().requests();
    ASSERT_FALSE(requests.empty());
    const RecordedRequest& r = requests.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/mp/collect");
    // The query reaches the server separately from the path, and unchanged.
    EXPECT_EQ(r.query, "measurement_id=G-1");
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(r.header("Content-Length"), std::to_string(body.size()));
    std::vector<std::string> order;
    // Only Content-Type and X- headers are collected, in the order they arrived, so headers added
    // by the library itself do not disturb the order check.
    for (auto& [name, value] : r.headers)
        if (name == "Content-Type" || name.rfind("X-", 0) == 0) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"Content-Type", "X-First", "X-Second"}));
    EXPECT_EQ(r.header("User-Agent"), "") << "no user agent is sent";
}

TEST_F(CurlTransfers, StalledOrCutTransfersFail) {
    server().addFile("big.bin", patternBytes(200000));
    // The /stall route sends the first 1000 bytes of the 200000-byte file and then goes quiet; the
    // /cut route stops the body short.
    ASSERT_TRUE(server().setRoute("/stall", R"({"file": "big.bin", "stall_after": 1000})"));
    ASSERT_TRUE(server().setRoute("/cut", R"({"file": "big.bin", "truncate_after": 5000})"));
    // With a 1500 ms stall limit, the stalled download should end after about 1.5 s; the bounds of
    // 1400 and 10000 allow for timer slack and a slow machine.
    VxCurlDownloader::setStallTimeoutMs(1500);

    auto start = Clock::now();
    EXPECT_FALSE(VxCurlDownloader::downloadFile(w(dir.file("stall.bin")), url("/stall"), {}));
    long long took = msSince(start);
    EXPECT_GE(took, 1400);
    EXPECT_LT(took, 10000);
    EXPECT_TRUE(log.contains(L"curl transfer stalled: nothing received for 1500 ms")) << log.dump();
    // The 1000 bytes that arrived before the stall stay on disk.
    EXPECT_EQ(readFile(dir.file("stall.bin")).size(), 1000u) << "the partial file stays for the caller";

    std::string response;
    start = Clock::now();
    EXPECT_FALSE(VxCurlDownloader::downloadMemory(url("/stall"), response));
    EXPECT_LT(msSince(start), 10000);

    EXPECT_FALSE(VxCurlDownloader::downloadFile(w(dir.file("cut.bin")), url("/cut"), {}));
    EXPECT_FALSE(VxCurlDownloader::downloadMemory(url("/cut"), response));
    // Neither failing memory transfer puts partial bytes into response.
    EXPECT_TRUE(response.empty());
}

// The three transfers, each given a stop flag; `response` is where memory and post bodies land.
struct StoppableTransfer {
    const char* name;
    std::function<bool(const std::string& url, std::string& response, const std::atomic<bool>* stop)> run;
};

// Wraps the three transfers in one signature so the stop tests can loop over them; the file
// transfer ignores response and writes to filePath, which its lambda holds by copy.
std::vector<StoppableTransfer> stoppableTransfers(const std::string& filePath) {
    return {
        {"downloadFile",
         [filePath](const std::string& url, std::string&, const std::atomic<bool>* stop) {
             return VxCurlDownloader::downloadFile(w(filePath), url, {}, stop);
         }},
        {"downloadMemory",
         [](const std::string& url, std::string& response, const std::atomic<bool>* stop) {
             return VxCurlDownloader::downloadMemory(url, response, stop);
         }},
        {"postRequest",
         [](const std::string& url, std::string& response, const std::atomic<bool>* stop) {
             return VxCurlDownloader::postRequest(url, "{}", response, {}, stop);
         }},
    };
}

// A flag that is already set must end each transfer within a second, with no request reaching the
// server, response unchanged, and the file already at the path left as it was.
TEST_F(CurlTransfers, StopSetBeforeTheCallFailsAtOnceWithoutTouchingTheNetwork) {
    server().addFile("doc.txt", "served");
    std::string path = dir.file("earlier.bin");
    std::atomic<bool> stop{true};
    for (const StoppableTransfer& t : stoppableTransfers(path)) {
        SCOPED_TRACE(t.name);
        // The file is rewritten before each transfer, so each one starts from the same content at
        // the path.
        writeFile(path, "left by an earlier run");
        // The log is cleared so the stop line is checked against this transfer alone.
        log.clear();
        size_t before = server().requests().size();
        std::string response = "untouched";
        auto start = Clock::now();
        EXPECT_FALSE(t.run(url("/doc.txt"), response, &stop));
        EXPECT_LT(msSince(start), 1000);
        EXPECT_TRUE(log.contains(L"curl transfer stopped before it started")) << log.dump();
        EXPECT_EQ(server().requests().size(), before);
        EXPECT_EQ(response, "untouched");
        EXPECT_EQ(readFile(path), "left by an earlier run");
    }
}

TEST_F(CurlTransfers, StopFromAnotherThreadEndsAStalledTransfer) {
    server().addFile("big.bin", patternBytes(200000));
    ASSERT_TRUE(server().setRoute("/stall", R"({"file": "big.bin", "stall_after": 1000})"));
    for (const StoppableTransfer& t : stoppableTransfers(dir.file("stall.bin"))) {
        SCOPED_TRACE(t.name);
        log.clear();
        size_t before = server().requests().size();
        std::atomic<bool> stop{false};
        std::string response = "untouched";
        // The transfer runs on its own thread so that this thread can watch the server and then
        // set the flag.
        auto result = std::async(std::launch::async, [&] { return t.run(url("/stall"), response, &stop); });
        // However this case ends, the transfer must not outlive its flag.
        struct StopOnExit {
            std::atomic<bool>& stop;
            // The destructor sets the flag on every exit, including an ASSERT that returns early;
            // stopOnExit is declared after result, so it is destroyed first, and the future's
            // destructor, which waits for the async task, then finds the transfer already
            // stopping.
            ~StopOnExit() { stop = true; }
        } stopOnExit{stop};

        auto deadline = Clock::now() + std::chrono::seconds(20);
        // The loop polls every 20 ms, for up to 20 s, until the server has seen the request, so
        // the stop lands in the middle of the transfer rather than before it starts.
        while (server().requests().size() == before && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GT(server().requests().size(), before) << "the request reached the server";
        // wait_for with a zero wait only asks whether the task has already finished.
        ASSERT_EQ(result.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
            << "the stalled transfer is still running (the stall time is 60 s)";

        auto start = Clock::now();
        stop = true;
        ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_LT(msSince(start), 5000) << "libcurl looks at the flag about once a second";
        EXPECT_FALSE(result.get());
        EXPECT_TRUE(log.contains(L"curl transfer stopped")) << log.dump();
        // Memory and post transfers leave response untouched on a stop, even though 1000 bytes had
        // already arrived.
        EXPECT_EQ(response, "untouched");
    }
}

// /dev/full fails every write that reaches it, as a full disk does: at the final flush for a small body,
// at a write for a larger one.
TEST_F(CurlTransfers, AFileThatCannotBeWrittenFailsTheDownload) {
    // A 100-byte body and a 256 KiB body reach the failing device by the two different paths
    // described above.
    for (size_t size : {size_t(100), size_t(256 * 1024)}) {
        SCOPED_TRACE(size);
        server().addFile("body.bin", patternBytes(size));
        EXPECT_FALSE(VxCurlDownloader::downloadFile(L"/dev/full", url("/body.bin"), nullptr));
    }
}

TEST_F(CurlTransfers, UnopenableTargetFailsWithoutTouchingTheNetwork) {
    size_t before = server().requests().size();
    // The missing folders make the open fail, so the log line ends with the open's errno, 2 for a
    // missing folder, and no request is sent.
    std::string path = dir.file("missing/folder/x.bin");
    EXPECT_FALSE(VxCurlDownloader::downloadFile(w(path), url("/anything"), {}));
    EXPECT_TRUE(log.contains(L"openfile error path : " + w(path) + L". 2")) << log.dump();
    EXPECT_EQ(server().requests().size(), before);
}

TEST_F(CurlTransfers, OnlyHttpAndHttpsAreSpoken) {
    writeFile(dir.file("local.txt"), "secret");
    ASSERT_TRUE(server().setRoute(
        "/to-file",
        "{\"status\": 302, \"body\": \"\", \"headers\": {\"Location\": \"file://" + dir.file("local.txt") + "\"}}"));
    std::string response;
    EXPECT_FALSE(VxCurlDownloader::downloadMemory("file://" + dir.file("local.txt"), response));
    EXPECT_FALSE(VxCurlDownloader::downloadMemory(url("/to-file"), response));
    EXPECT_FALSE(VxCurlDownloader::downloadFile(w(dir.file("copy.txt")), url("/to-file"), {}));
    EXPECT_EQ(response, "");
    EXPECT_NE(readFile(dir.file("copy.txt")), "secret");
}

// Certificates: an unknown CA and a certificate for another host are refused, each for its own reason,
// by every transfer; the ca_file adds trust.
TEST_F(CurlTransfers, CertificatesAreVerified) {
    server().addFile("doc.txt", "trusted");
    std::string response;
    // The suite's server is trusted under the fixture's deployment setting, so this first download
    // succeeds and sets response to "trusted".
    ASSERT_TRUE(VxCurlDownloader::downloadMemory(url("/doc.txt"), response)) << log.dump();
    EXPECT_EQ(response, "trusted");

    TestServer otherName(R"({"cert_hosts": ["wrong.example"]})");
    ASSERT_TRUE(otherName.ok());
    otherName.addFile("doc.txt", "wrong host");
    struct Case {
        const char* what;
        const TestServer& server;
        bool trustItsCa;
        const wchar_t* detail;  // libcurl's reason; an unreachable server would give another
    } cases[] = {
        {"unknown CA", server(), false, L"SSL certificate problem: unable to get local issuer"},
        {"certificate for another host", otherName, true, L"SSL: no alternative certificate subject name matches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the unknown-CA case the deployment variable is unset, so the suite server's CA is no
        // longer trusted; in the other-host case the other server's own deployment file is used,
        // so its CA is trusted and only the name mismatch remains.
        ScopedEnv deployment("NIMBARO_DEPLOYMENT",
                             c.trustItsCa ? std::optional<std::string>(c.server.writeDeploymentFile()) : std::nullopt);
        // reload makes the changed variable take effect before the transfers run.
        utility::Deployment::reload();
        std::string address = c.server.url("/doc.txt");
        struct Transfer {
            const char* name;
            std::function<bool()> run;
        } transfers[] = {
            {"downloadMemory", [&] { return VxCurlDownloader::downloadMemory(address, response); }},
            {"postRequest", [&] { return VxCurlDownloader::postRequest(address, "{}", response); }},
            {"downloadFile", [&] { return VxCurlDownloader::downloadFile(w(dir.file("doc.txt")), address, {}); }},
        };
        for (const Transfer& t : transfers) {
            SCOPED_TRACE(t.name);
            log.clear();
            EXPECT_FALSE(t.run());
            EXPECT_TRUE(log.contains(std::wstring(L"curl error detail ") + c.detail)) << log.dump();
        }
        // response still holds the first download's body, which shows that no refused transfer
        // wrote into it.
        EXPECT_EQ(response, "trusted");
        // The file downloads must not have stored the wrong host's body.
        EXPECT_NE(readFile(dir.file("doc.txt")), "wrong host");
    }
}

}  // namespace

namespace {

// The server's start-up configuration and its run-time control reach the same routes.
TEST(TestServerTool, RoutesComeFromTheStartConfigAndTheControlEndpoint) {
    // This test runs without the fixture, so it sets up its own isolated home, the downloader's
    // global state and trust of its own server, and ends by undoing the global state.
    IsolatedHome home;
    VxCurlDownloader::globalInit();
    TestServer server(R"({"routes": {"/c": {"body": "from config"}}})");
    ASSERT_TRUE(server.ok());
    ScopedEnv env("NIMBARO_DEPLOYMENT", server.writeDeploymentFile());
    utility::Deployment::reload();
    std::string response;
    EXPECT_TRUE(VxCurlDownloader::downloadMemory(server.url("/c"), response));
    EXPECT_EQ(response, "from config");
    // A null route removes "/c"; with no file named "c" on the server either, the server answers
    // 404 and the download fails.
    ASSERT_TRUE(server.setRoute("/c", "null"));
    EXPECT_FALSE(VxCurlDownloader::downloadMemory(server.url("/c"), response)) << "no route and no file: 404";
    // Only the two downloads are counted; the setRoute call went to the control endpoint and is
    // not recorded.
    EXPECT_EQ(server.requests().size(), 2u) << "control requests are not recorded";
    utility::Deployment::reload();
    VxCurlDownloader::globalCleanup();
}

}  // namespace
