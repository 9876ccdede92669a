/*
 * Tests the HTTP downloader and client against the local test server that ServerFixture provides.
 * Each test sets the server's files and routes, with route behaviour given as small JSON strings.
 * It then runs a transfer through the fixture's downloader, or through its own CHttpDownloader or
 * CHttpClient. Finally it checks the returned result, the bytes in memory or on disk, the requests
 * the server recorded and the captured log. The stall timeout is a static setting on CHttpClient,
 * so any test that lowers it relies on TearDown to restore it for the tests that follow.
 */
#include "net/http_downloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "support/log_capture.h"
#include "support/server_fixture.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

using namespace testing_support;
using net::CHttpDownloader;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed milliseconds on the steady clock, so a change of the wall clock during a test cannot
// skew the timing checks.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Records every (received, total) pair under a mutex, because the callback may run on the
// download's thread while the test reads. The first call fulfils firstPiece, which lets a test
// wait until data has begun to arrive.
struct Progress : net::IHttpDownloadSink {
    std::mutex lock;
    std::vector<std::pair<uint64_t, uint64_t>> calls;  // received, total
    std::promise<void> firstPiece;
    bool onDownloadProgress(const char*, unsigned, uint64_t received, uint64_t total) override {
        std::lock_guard<std::mutex> g(lock);
        // A promise can be fulfilled only once, so set_value runs only while the list is still
        // empty, that is, on the first call.
        if (calls.empty()) firstPiece.set_value();
        calls.emplace_back(received, total);
        return true;
    }
};

// Records what a client reports, for the error-stage checks.
struct RecordingSink : net::CHttpClient::IHttpClientSink {
    // Each onHttpError call appends its stage, so a test can check that exactly one stage was
    // reported and which one.
    std::vector<int> stages;
    int status = 0;
    std::string body;
    bool complete = false;
    void onHttpError(int stage, unsigned) override { stages.push_back(stage); }
    bool onHttpRecvHeader(int64_t, int s) override {
        status = s;
        return true;
    }
    bool onHttpRecvData(const char* bytes, unsigned count) override {
        body.append(bytes, count);
        return true;
    }
    void onHttpComplete() override { complete = true; }
};

// TLS sessions are cached per process, so every test here trusts the server through the ca_file; the
// refusals live in http_tls_test.cpp, each in a fresh process.
class PlatformHttp : public ServerFixture {
protected:
    // Puts the static stall timeout back to 60 seconds before the fixture's own tear-down, since
    // StalledOrCutBodiesFail lowers it to 1 second.
    void TearDown() override {
        net::CHttpClient::setStallTimeoutSeconds(60);
        ServerFixture::TearDown();
    }

    // One downloader per test; tests that need several transfers at once create their own.
    CHttpDownloader downloader;
};

TEST_F(PlatformHttp, FileAndMemoryDownloadsCarryTheExactBytes) {
    // Sizes 0, 1 and 100000 cover an empty body, a single byte and a larger body; each must arrive
    // byte for byte in both the file and memory.
    for (size_t size : {size_t(0), size_t(1), size_t(100000)}) {
        SCOPED_TRACE(size);
        std::string bytes = patternBytes(size);
        server().addFile("blob.bin", bytes);
        Progress progress;
        std::string path = dir.file("blob.bin");
        ASSERT_TRUE(downloader.downloadToFile(wideUrl("/blob.bin"), w(path), &progress)) << log.dump();
        EXPECT_EQ(readFile(path), bytes);
        // For the empty file every reported total must be 10485760, the value also used when no
        // length is announced. The check of the last received count runs only for non-empty sizes,
        // because an empty body need not report progress.
        uint64_t expectedTotal = size > 0 ? size : 10485760;
        for (auto& [received, total] : progress.calls) EXPECT_EQ(total, expectedTotal);
        if (size > 0) {
            ASSERT_FALSE(progress.calls.empty());
            EXPECT_EQ(progress.calls.back().first, size);
        }

        std::string response;
        ASSERT_TRUE(downloader.downloadToMemory(response, wideUrl("/blob.bin")));
        EXPECT_EQ(response, bytes);
    }
    // The last recorded request belongs to the final memory download; it must be a GET with
    // exactly these Content-Type and Accept values.
    auto requests = server().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_EQ(requests.back().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests.back().header("Accept"), "*/*");
}

TEST_F(PlatformHttp, WithoutAContentLengthTheExpectedTotalIsTenMebibytes) {
    std::string bytes = patternBytes(70000);
    server().addFile("unsized.bin", bytes);
    // The no_content_length flag has the server omit the length, so every progress call must
    // report 10485760 as its total while the bytes still arrive complete.
    ASSERT_TRUE(server().setRoute("/unsized.bin", R"({"no_content_length": true})"));
    Progress progress;
    ASSERT_TRUE(downloader.downloadToFile(wideUrl("/unsized.bin"), w(dir.file("u.bin")), &progress));
    EXPECT_EQ(readFile(dir.file("u.bin")), bytes);
    ASSERT_FALSE(progress.calls.empty());
    for (auto& [received, total] : progress.calls) EXPECT_EQ(total, 10485760u);
    EXPECT_EQ(progress.calls.back().first, bytes.size());
}

// A 404 must leave the memory response empty and create no file, and the status must appear in the
// captured log.
TEST_F(PlatformHttp, ErrorStatusesFailWithoutAFileOrBody) {
    ASSERT_TRUE(server().setRoute("/missing", R"({"status": 404, "body": "not here"})"));
    std::string response;
    EXPECT_FALSE(downloader.downloadToMemory(response, wideUrl("/missing")));
    EXPECT_EQ(response, "");
    EXPECT_FALSE(downloader.downloadToFile(wideUrl("/missing"), w(dir.file("m.bin")), nullptr));
    EXPECT_FALSE(utility::ufile::exists(w(dir.file("m.bin"))));
    EXPECT_TRUE(log.contains(L"onHttpErro status = 404")) << log.dump();
}

// The route's redirect count of 6 leads to target.bin; both the memory and the file download must
// end with its bytes.
TEST_F(PlatformHttp, RedirectChainsAreFollowed) {
    server().addFile("target.bin", "payload");
    ASSERT_TRUE(server().setRoute("/six", R"({"redirect": 6, "file": "target.bin"})"));
    std::string response;
    EXPECT_TRUE(downloader.downloadToMemory(response, wideUrl("/six")));
    EXPECT_EQ(response, "payload");
    EXPECT_TRUE(downloader.downloadToFile(wideUrl("/six"), w(dir.file("six.bin")), nullptr));
    EXPECT_EQ(readFile(dir.file("six.bin")), "payload");
}

// Whoever controls a plain-http leg would choose what arrives: a transfer that began on https stays there.
TEST_F(PlatformHttp, RedirectsNeverLeaveHttpsForAnotherScheme) {
    // A second, plain-http server holds the file that must never be fetched once a transfer has
    // started on https.
    TestServer plain(R"({"plain": true})");
    ASSERT_TRUE(plain.ok());
    plain.addFile("evil.bin", "from plain http");
    server().addFile("good.bin", "from https");
    struct Case {
        const char* name;
        const TestServer* from;
        std::string location;
        const char* body;  // nullptr: refused
        const char* logLine;
    } cases[] = {
        {"https to http", &server(), plain.url("/evil.bin"), nullptr, "redirect from https to http refused: http://"},
        {"https to HTTP", &server(), "HTTP" + plain.url("/evil.bin").substr(4), nullptr,
         "redirect from https to http refused"},
        {"https to file", &server(), "file:///etc/passwd", nullptr, "redirect to a non-http address refused"},
        {"https to https", &server(), server().url("/good.bin"), "from https", ""},
        {"http to https", &plain, server().url("/good.bin"), "from https", ""},
        {"http to http", &plain, plain.url("/evil.bin"), "from plain http", ""},
    };
    // Each case points /hop at its location. A refused case must make both calls fail, leave the
    // response empty, create no file, send nothing to the plain server and log the case's line.
    // The "HTTP" case replaces the first four characters of the address, so scheme matching must
    // ignore letter case. Allowed cases must return the target's body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.from->setRoute("/hop", R"({"location": )" + jsonQuoted(c.location) + "}"));
        // Counting the plain server's requests beforehand lets a refusal be checked as never
        // reaching it.
        size_t plainBefore = plain.requests().size();
        std::string response;
        EXPECT_EQ(downloader.downloadToMemory(response, w(c.from->url("/hop"))), c.body != nullptr);
        std::string file = dir.file(std::string(c.name) + ".bin");
        EXPECT_EQ(downloader.downloadToFile(w(c.from->url("/hop")), w(file), nullptr), c.body != nullptr);
        if (c.body) {
            EXPECT_EQ(response, c.body);
            EXPECT_EQ(readFile(file), c.body);
        } else {
            EXPECT_EQ(response, "");
            EXPECT_FALSE(utility::ufile::exists(w(file)));
            EXPECT_EQ(plain.requests().size(), plainBefore) << "the http leg was never asked";
            EXPECT_TRUE(log.contains(w(c.logLine))) << log.dump();
        }
    }
}

// A packed answer is stored as sent, never unpacked: the hash then refuses it, and the disk holds at most
// what was announced.
TEST_F(PlatformHttp, FilesAreAskedUnencodedAndStoredAsSent) {
    // 4 KiB of zeros, gzip-packed (38 bytes), announced as gzip whatever was asked.
    const std::string packed = "H4sIAAAAAAACA+3BAQ0AAADCoPdPbQ8HFAAAAPBuEQAcxwAQAAA=";
    // The route answers with the packed bytes and a gzip Content-Encoding, whatever the request
    // asked for.
    ASSERT_TRUE(server().setRoute("/packed.bin",
                                  R"({"body_b64": ")" + packed + R"(", "headers": {"Content-Encoding": "gzip"}})"));
    size_t before = server().requests().size();
    ASSERT_TRUE(downloader.downloadToFile(wideUrl("/packed.bin"), w(dir.file("packed.bin")), nullptr));
    std::string stored = readFile(dir.file("packed.bin"));
    // A stored size under 100 bytes, starting with the gzip magic bytes 0x1f 0x8b, shows the body
    // was written as sent rather than unpacked to 4 KiB.
    EXPECT_LT(stored.size(), 100u) << "unpacked to " << stored.size() << " bytes";
    EXPECT_EQ(stored.substr(0, 2), "\x1f\x8b");
    auto requests = server().requests();
    ASSERT_GT(requests.size(), before);
    // The request itself must have asked for identity encoding.
    EXPECT_EQ(requests.back().header("Accept-Encoding"), "identity");
}

TEST_F(PlatformHttp, UpperCaseSchemeIsStillSecure) {
    server().addFile("doc.txt", "upper");
    std::string response;
    std::wstring address = wideUrl("/doc.txt");
    // Replaces the first five characters with "HTTPS"; the download must still succeed.
    address.replace(0, 5, L"HTTPS");
    EXPECT_TRUE(downloader.downloadToMemory(response, address)) << log.dump();
    EXPECT_EQ(response, "upper");
}

TEST_F(PlatformHttp, StopFromAnotherThreadEndsAStalledDownloadAtOnce) {
    server().addFile("big.bin", patternBytes(500000));
    // The route sends the first 1000 bytes of big.bin and then stops, which matches the file size
    // checked at the end.
    ASSERT_TRUE(server().setRoute("/stall", R"({"file": "big.bin", "stall_after": 1000})"));
    Progress progress;
    auto firstPiece = progress.firstPiece.get_future();
    auto result = std::async(std::launch::async, [&] {
        return downloader.downloadToFile(wideUrl("/stall"), w(dir.file("stall.bin")), &progress);
    });
    // Waits up to 20 seconds for the first piece, then 300 ms more. The download must still be
    // running at that point, or the stop would not be tested.
    ASSERT_EQ(firstPiece.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Let the transfer block in its read of the stalled body.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(result.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    auto start = Clock::now();
    // stop is called from the test thread while downloadToFile blocks on the async one. The call
    // must end within 1 second and return false, and it must leave the 1000 bytes already written.
    downloader.stop();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(msSince(start), 1000);
    EXPECT_FALSE(result.get());
    EXPECT_EQ(readFile(dir.file("stall.bin")).size(), 1000u) << "the partial file stays for the caller";
}

// The installer's shape: transfers on worker threads while the UI thread runs its loop.
TEST_F(PlatformHttp, WorkersDownloadWhileTheUiLoopRuns) {
    std::string bytes = patternBytes(200000);
    server().addFile("w.bin", bytes);
    // Each of three workers uses its own downloader and increments done when it finishes.
    // runUiUntil runs the UI loop until all three are done or 30000 ms pass, and the threads are
    // joined before their bodies are compared.
    std::atomic<int> done{0};
    std::vector<std::string> bodies(3);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < bodies.size(); ++i) {
        workers.emplace_back([&, i] {
            CHttpDownloader own;
            own.downloadToMemory(bodies[i], wideUrl("/w.bin"));
            ++done;
        });
    }
    EXPECT_TRUE(runUiUntil([&] { return done == int(bodies.size()); }, 30000));
    for (auto& t : workers) t.join();
    for (const auto& body : bodies) EXPECT_EQ(body, bytes);
}

// A stop made before any transfer blocks every later download without sending a request. It lasts
// until resetStop, after which both download kinds succeed again.
TEST_F(PlatformHttp, StopStaysUntilAResetAllowsTheRetry) {
    server().addFile("doc.txt", "again");
    downloader.stop();
    EXPECT_TRUE(downloader.isStopRequested());
    size_t before = server().requests().size();
    std::string response;
    EXPECT_FALSE(downloader.downloadToMemory(response, wideUrl("/doc.txt")));
    EXPECT_EQ(server().requests().size(), before) << "a stopped downloader sends nothing";
    EXPECT_FALSE(downloader.downloadToFile(wideUrl("/doc.txt"), w(dir.file("d.txt")), nullptr));

    downloader.resetStop();
    EXPECT_TRUE(downloader.downloadToMemory(response, wideUrl("/doc.txt")));
    EXPECT_EQ(response, "again");
    EXPECT_TRUE(downloader.downloadToFile(wideUrl("/doc.txt"), w(dir.file("d.txt")), nullptr));
    EXPECT_EQ(readFile(dir.file("d.txt")), "again");
}

// /dev/full takes a file open but fails every write that reaches it, as a full disk does: a body that fits
// the write buffer fails only at the final flush, a larger one at its first piece.
TEST_F(PlatformHttp, AFileThatCannotBeWrittenFailsTheDownload) {
    struct Case {
        const char* name;
        size_t size;
    } cases[] = {{"failing at the final flush", 100}, {"failing at a write", 256 * 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().addFile("body.bin", patternBytes(c.size));
        EXPECT_FALSE(downloader.downloadToFile(wideUrl("/body.bin"), L"/dev/full", nullptr));
        // Either wording is accepted, because the two sizes fail at different points.
        EXPECT_TRUE(log.contains(L"could not be written") || log.contains(L"write error")) << log.dump();
    }
}

TEST_F(PlatformHttp, StalledOrCutBodiesFail) {
    server().addFile("big.bin", patternBytes(200000));
    // Two routes over the same 200000-byte file: one goes quiet after 1000 bytes and the other
    // ends after 5000. The cut body must fail in both memory and file form.
    ASSERT_TRUE(server().setRoute("/stall", R"({"file": "big.bin", "stall_after": 1000})"));
    ASSERT_TRUE(server().setRoute("/cut", R"({"file": "big.bin", "truncate_after": 5000})"));
    std::string response;
    EXPECT_FALSE(downloader.downloadToMemory(response, wideUrl("/cut")));
    EXPECT_FALSE(downloader.downloadToFile(wideUrl("/cut"), w(dir.file("cut.bin")), nullptr));

    // Lowering the stall timeout to 1 second lets the stalled body fail well inside the 10-second
    // bound; TearDown restores 60.
    net::CHttpClient::setStallTimeoutSeconds(1);
    auto start = Clock::now();
    EXPECT_FALSE(downloader.downloadToMemory(response, wideUrl("/stall")));
    EXPECT_LT(msSince(start), 10000);
}

// The first three addresses are malformed or not http and must report stage 1. The fourth reaches
// a port where nothing listens and must report stage 2. perform runs only if openUrl succeeded,
// and each case must report exactly one stage.
TEST_F(PlatformHttp, FailuresReportTheirStage) {
    struct Case {
        std::string url;
        int stage;
    } cases[] = {
        {"ftp://127.0.0.1/x", 1},
        {"not a url", 1},
        {"https://", 1},
        {"https://127.0.0.1:1/", 2},  // nothing listens there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        net::CHttpClient client;
        RecordingSink sink;
        bool ok = client.openUrl(w(c.url), L"", &sink) && client.perform();
        EXPECT_FALSE(ok);
        EXPECT_EQ(sink.stages, std::vector<int>{c.stage});
    }

    // Without a sink every step simply goes on.
    server().addFile("doc.txt", "plain");
    net::CHttpClient client;
    // The second argument carries extra headers separated by CRLF. With a null sink, both openUrl
    // and perform still succeed, and both headers reach the server.
    ASSERT_TRUE(client.openUrl(wideUrl("/doc.txt"), L"X-A: 1\r\nX-B: 2", nullptr));
    EXPECT_TRUE(client.perform());
    auto r = server().requests().back();
    EXPECT_EQ(r.header("X-A"), "1");
    EXPECT_EQ(r.header("X-B"), "2");
}

TEST_F(PlatformHttp, ServerErrorsThenSuccess) {
    server().addFile("flaky.txt", "finally");
    // With fail_first set to 2, the first two requests fail and the third returns the file.
    ASSERT_TRUE(server().setRoute("/flaky.txt", R"({"fail_first": 2})"));
    std::string response;
    EXPECT_FALSE(downloader.downloadToMemory(response, wideUrl("/flaky.txt")));
    EXPECT_FALSE(downloader.downloadToMemory(response, wideUrl("/flaky.txt")));
    EXPECT_TRUE(downloader.downloadToMemory(response, wideUrl("/flaky.txt")));
    EXPECT_EQ(response, "finally");
}

}  // namespace
