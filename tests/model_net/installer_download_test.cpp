/*
 * Tests the download of the emulator installer: transports and retries, MD5 and SHA-256 checks,
 * duration labels on analytics events, the retry timer that waits for an address, the
 * default-address fallback, plain-http refusal, resuming a partial file, and the spare mirror. The
 * InstallerDownload fixture wires the model's events into counters and timestamps, so a test
 * starts a download and spins the UI loop until succeeded or failed is nonzero. restartModel
 * replaces the model as a new program start would and leaves files on disk, which the resume tests
 * depend on. TearDown restores the stall timeouts that some tests shorten, since they are
 * process-wide settings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/main_loop.h"

#include "duration_label.h"
#include "model/remote_documents.h"
#include "model_fixture.h"
#include "net/http_resume.h"
#include "net/vx_curl_downloader.h"
#include "utility/md5.h"
#include "utility/sha256.h"
#include "utility/text_codec.h"

using namespace model_test;
using testing_support::jsonQuoted;
using testing_support::patternBytes;
using testing_support::readFile;
using testing_support::runUiUntil;

namespace {

// Upper-cases every letter, to show that hash comparisons ignore letter case.
std::string changedCase(std::string text) {
    for (auto& c : text) c = char(toupper(c));
    return text;
}

class InstallerDownload : public ModelWithServer {
protected:
    void SetUp() override {
        ModelWithServer::SetUp();
        installDir = home.home() + "/Nimbaro/Nimbaro9/";
        wireModel();
    }
    void TearDown() override {
        // Both stall timeouts are set through static calls, so a value shortened by one test would
        // otherwise carry into the next.
        net::CHttpClient::setStallTimeoutSeconds(60);
        VxCurlDownloader::setStallTimeoutMs(60000);
        ModelWithServer::TearDown();
    }
    // A fresh model, as the next start of the installer has.
    void restartModel() {
        // The old model is destroyed before the new one exists, so its stop ends its transfer
        // first.
        model.reset();
        model = std::make_unique<DownloaderModel>();
        model->setStartConfigurationFetch(false);
        // The counters are cleared so waitForResult waits for this start's result, not an earlier
        // one.
        succeeded = failed = 0;
        wireModel();
    }
    void wireModel() {
        model->setInstallPath(utility::utf8ToWide(installDir));
        model->setOpenId(L"12345");
        DownloaderModel::Events events;
        events.onNetProgress = [this](int percent, int, int) { lastPercent = percent; };
        events.onDownloadFailed = [this] {
            ++failed;
            // Stamped when the report reaches the UI loop, after the model has taken its own time
            // for the label; elapsedMs is therefore an upper bound.
            finished = Clock::now();
        };
        events.onDownloadSucceeded = [this] {
            ++succeeded;
            finished = Clock::now();
        };
        model->setEvents(std::move(events));
    }
    void startDownload() {
        started = Clock::now();
        model->startDownloadPlayer();
    }
    bool waitForResult() {
        return runUiUntil([this] { return succeeded + failed > 0; }, 60000);
    }
    // Upper bound of what the model can have timed: it labels the result before reporting it.
    int64_t elapsedMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(finished - started).count();
    }
    std::string target() const { return installDir + "Nimbaro"; }
    // The download writes to the .part file; the installer's own name appears only after the
    // checks pass.
    std::string partial() const { return target() + ".part"; }
    uint64_t partialSize() const {
        std::error_code ec;
        auto size = std::filesystem::file_size(partial(), ec);
        // A missing partial file reads as 0, so polling may begin before the file exists.
        return ec ? 0 : uint64_t(size);
    }
    // Requests to `path` after the first `skip` requests of the whole log.
    std::vector<RecordedRequest> requestsAfter(size_t skip, const std::string& path) const {
        auto all = server.requests();
        std::vector<RecordedRequest> out;
        for (size_t i = skip; i < all.size(); ++i)
            if (all[i].path == path) out.push_back(all[i]);
        return out;
    }

    using Clock = std::chrono::steady_clock;
    std::string installDir;
    Clock::time_point started, finished;
    int succeeded = 0;
    int failed = 0;
    int lastPercent = -1;
};

// A 2 MiB file with an upper-case MD5 succeeds. The test expects the file moved into place, no
// .part left, the owner execute bit set, and a download_Success event.
TEST_F(InstallerDownload, QuickDownloadSucceedsWithLabelZero) {
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("setup.bin", bytes);
    model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
    model->setPlayerMd5(changedCase(utility::md5Hex(bytes)));  // letter case does not matter
    startDownload();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(readFile(target()), bytes) << "the install folder is created and the file moved into place";
    EXPECT_FALSE(std::filesystem::exists(partial()));
    auto perms = std::filesystem::status(target()).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    ASSERT_TRUE(waitForEvents("download_Success", 1));
    EXPECT_EQ(events().back().first, "download_Success");
    // Within a second this is exactly "12345_0"; a loaded machine may take longer.
    EXPECT_TRUE(isDurationLabel(events().back().second, "12345", 0, elapsedMs()));
}

TEST_F(InstallerDownload, DownloadOfOneToThirtySecondsIsLabelledThirty) {
    std::string bytes = patternBytes(600 * 1024);
    server.addFile("slow.bin", bytes);
    server.setRoute("/slow.bin", R"({"rate": 300000})");  // the last piece leaves after 1.9 s
    model->setPlayerUrl(utility::utf8ToWide(server.url("/slow.bin")));
    startDownload();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(succeeded, 1);
    ASSERT_TRUE(waitForEvents("download_Success", 1));
    // Checked as in the quick test, but with 1000 in place of 0 for this transfer that lasts about
    // two seconds.
    EXPECT_TRUE(isDurationLabel(events().back().second, "12345", 1000, elapsedMs()));
    EXPECT_GE(lastPercent, 0) << "progress reached the window";
}

// An address that is always missing fails, with three requests in all and a download_Error event,
// and leaves no installer file.
TEST_F(InstallerDownload, MissingInstallerFailsBothTransports) {
    model->setPlayerUrl(utility::utf8ToWide(server.url("/missing.bin")));
    startDownload();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(requestsTo("/missing.bin"), 3u) << "two attempts of the first client, then libcurl";
    ASSERT_TRUE(waitForEvents("download_Error", 1));
    EXPECT_TRUE(isDurationLabel(events().back().second, "12345", 0, elapsedMs()));
    EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(InstallerDownload, RetryAfterAFailedFirstAttemptReallyDownloads) {
    // Smaller than the libcurl fallback accepts: only the first client's retry can bring it.
    std::string bytes = patternBytes(64 * 1024);
    server.addFile("flaky.bin", bytes);
    // Only the first request fails, so exactly two requests reach the server and the second brings
    // the whole file.
    server.setRoute("/flaky.bin", R"({"fail_first": 1})");
    model->setPlayerUrl(utility::utf8ToWide(server.url("/flaky.bin")));
    model->startDownloadPlayer();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(requestsTo("/flaky.bin"), 2u);
    EXPECT_EQ(readFile(target()), bytes);
}

// A wrong MD5 fails the download, and the downloaded file must be deleted rather than left in
// place.
TEST_F(InstallerDownload, Md5MismatchFailsAndRemovesTheFile) {
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("setup.bin", bytes);
    model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
    model->setPlayerMd5("0123456789abcdef0123456789abcdef");
    model->startDownloadPlayer();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(std::filesystem::exists(target())) << "a file that failed its check must not stay to be run";
    ASSERT_TRUE(waitForEvents("download_Error", 1));
}

TEST_F(InstallerDownload, AddressArrivingOnTheThirdTickStartsWithoutTheDefault) {
    std::string bytes = patternBytes(64 * 1024);
    server.addFile("late.bin", bytes);
    // With a 20 ms period the ticks come fast. The address is given after tick 2, so the download
    // starts on tick 3 and never reaches the default address.
    model->setRetryPeriodMs(20);
    model->startDownloadPlayer();  // no address yet: the retry timer waits
    ASSERT_TRUE(runUiUntil([this] { return model->retryTicks() == 2; }));
    model->setPlayerUrl(utility::utf8ToWide(server.url("/late.bin")));  // the variant document's address
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(model->retryTicks(), 3);
    EXPECT_EQ(succeeded, 1);
    ASSERT_TRUE(waitForEvents("download_Success", 1));
    EXPECT_EQ(eventCount("download_defaultUrl"), 0u);
}

// A variant document that arrives once the download runs cannot change its address, but its hashes for
// that same address still bind the installer that will run.
TEST_F(InstallerDownload, ALateVariantDocumentsHashesForTheSameAddressAreKept) {
    // The 64-bit player makes the model read the kvr64 entry. The configuration singleton is reset
    // at the end, since other tests share it.
    ConfigImp::instance()->setPlayer64();
    std::string bytes = patternBytes(64 * 1024);
    server.addFile("setup.bin", bytes);
    const std::string address = server.url("/setup.bin");
    const std::string wrong(32, 'a'), wrongSha(64, 'b');
    struct Case {
        const char* name;
        std::string document;
        std::string md5;  // what the installation will check
        const wchar_t* logLine;
    } cases[] = {
        {"same address", R"({"kvr64": {"url": )" + jsonQuoted(address) + R"(, "md5": ")" + wrong + R"("}})", wrong,
         L"its hashes are checked before the installer runs"},
        {"no address", R"({"kvr64": {"md5": ")" + wrong + R"(", "sha256": ")" + wrongSha + R"("}})", wrong,
         L"its hashes are checked before the installer runs"},
        {"another address", R"({"kvr64": {"url": "https://elsewhere.test/x", "md5": ")" + wrong + R"("}})", "",
         L"variant document arrived after the download started: ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartModel();
        log.reset();  // one capture at a time
        log = std::make_unique<testing_support::LogCapture>();
        model->setPlayerUrl(utility::utf8ToWide(address));
        startDownload();
        // All three documents are accepted, even the one whose entry is ignored.
        EXPECT_TRUE(model->applyVariantDocument(c.document));
        EXPECT_EQ(model->playerMd5(), c.md5);
        EXPECT_EQ(model->getPlayerUrl(), utility::utf8ToWide(address));
        EXPECT_TRUE(log->contains(c.logLine)) << log->dump();
        // Each case's download ends, here with a failed check when the wrong MD5 was adopted,
        // before the next case restarts the model.
        ASSERT_TRUE(waitForResult());
    }
    ConfigImp::instance()->reset();
}

// No address ever comes, so on tick 8 the model switches to the default player-9 address on the
// test server and logs download_defaultUrl once.
TEST_F(InstallerDownload, AddressThatNeverArrivesFallsBackOnTheEighthTick) {
    ConfigImp::instance()->setPlayer9();
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("download/package/Nimbaro9.0.exe", bytes);
    model->setRetryPeriodMs(20);
    model->startDownloadPlayer();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(model->retryTicks(), 8);
    EXPECT_EQ(model->getPlayerUrl(), utility::utf8ToWide(server.url("/download/package/Nimbaro9.0.exe")));
    EXPECT_EQ(succeeded, 1);
    ASSERT_TRUE(waitForEvents("download_defaultUrl", 1));
    ASSERT_TRUE(waitForEvents("download_Success", 1));
    EXPECT_EQ(eventCount("download_defaultUrl"), 1u);
}

// Nothing vouches for an installer fetched over plain http unless the variant document gives its MD5.
TEST_F(InstallerDownload, PlainHttpWithoutMd5IsRefused) {
    // Port 1 makes every transport attempt fail quickly, so each case ends in failure; only the
    // log shows whether transports were tried. The scheme check ignores case, and an MD5 or https
    // lifts the refusal.
    struct Case {
        const char* url;
        const char* md5;
        bool refused;
    } cases[] = {
        {"http://127.0.0.1:1/setup.bin", "", true},
        {"HTTP://127.0.0.1:1/setup.bin", "", true},
        {"http://127.0.0.1:1/setup.bin", "0123456789abcdef0123456789abcdef", false},
        {"https://127.0.0.1:1/setup.bin", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + std::string(" md5 ") + c.md5);
        // Each case builds a fresh model itself, with only the failure event wired.
        model = std::make_unique<DownloaderModel>();
        model->setInstallPath(utility::utf8ToWide(installDir));
        model->setEvents({.onDownloadFailed = [this] { ++failed; }});
        log.reset();  // one capture at a time
        log = std::make_unique<testing_support::LogCapture>();
        failed = 0;
        model->setPlayerUrl(utility::utf8ToWide(c.url));
        model->setPlayerMd5(c.md5);
        model->startDownloadPlayer();
        ASSERT_TRUE(runUiUntil([this] { return failed > 0; }, 60000));
        EXPECT_EQ(log->contains(L"plain http and the configuration gives no md5: refused"), c.refused);
        EXPECT_EQ(log->contains(L"start download player playerurl is"), !c.refused) << "transports tried";
    }
}

// XOR with a fixed mask keeps the length and changes every byte; applying it twice gives back the
// input.
std::string changed(std::string bytes) {
    for (char& c : bytes) c = char(c ^ 0x5A);
    return bytes;
}

TEST_F(InstallerDownload, AnAttemptCutAtSixtyPercentIsContinuedByTheNextOne) {
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("setup.bin", bytes);
    // The first answer stops sending at 60 %, and with the stall timeout cut to 1 s the client
    // gives up and retries. 2097152 bytes × 6 / 10 is 1258291, so the second request asks for
    // bytes=1258291-.
    server.setRoute("/setup.bin", R"({"etag": "\"v1\"", "ranges": true, "stall_at": 0.6})");
    net::CHttpClient::setStallTimeoutSeconds(1);
    model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
    model->setPlayerMd5(utility::md5Hex(bytes));
    startDownload();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(succeeded, 1) << log->dump();
    EXPECT_TRUE(readFile(target()) == bytes);
    auto requests = requestsAfter(0, "/setup.bin");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Range"), "");
    EXPECT_EQ(requests[1].header("Range"), "bytes=" + std::to_string(bytes.size() * 6 / 10) + "-");
    // After success neither the partial file nor its .meta side file remains.
    EXPECT_FALSE(std::filesystem::exists(partial()));
    EXPECT_FALSE(std::filesystem::exists(partial() + ".meta"));
    ASSERT_TRUE(waitForEvents("download_Success", 1));
}

// The first start is stopped while its download hangs at 60 %; the next start finds the partial file and
// asks for the rest. What it ends with depends on what the server does by then.
TEST_F(InstallerDownload, TheNextStartContinuesWhatAStoppedStartLeft) {
    const std::string v1 = patternBytes(2 * 1024 * 1024);
    // v2 is 5000 bytes longer than v1, while forged has v1's length.
    const std::string v2 = changed(patternBytes(2 * 1024 * 1024 + 5000));
    const std::string forged = changed(v1);  // as long as v1: nothing but the check can tell
    server.addFile("v1.bin", v1);
    server.addFile("v2.bin", v2);
    server.addFile("forged.bin", forged);
    struct Case {
        const char* name;
        const char* route;
        const std::string& expected;
        size_t requests;
        bool wholeAgain;  // a resumed file failed its check and a whole download followed
    } cases[] = {
        {"same file", R"({"file": "v1.bin", "etag": "\"v1\"", "ranges": true})", v1, 1, false},
        {"no ranges any more", R"({"file": "v1.bin", "etag": "\"v1\""})", v1, 1, false},
        {"new version", R"({"file": "v2.bin", "etag": "\"v2\"", "ranges": true})", v2, 1, false},
        // The answer does not fit the partial file: refused, the retry starts afresh.
        {"other length under the same tag", R"({"file": "v2.bin", "etag": "\"v1\"", "ranges": true})", v2, 2, false},
        {"other bytes under the same tag", R"({"file": "forged.bin", "etag": "\"v1\"", "ranges": true})", forged, 2,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restartModel();
        // Deleting the install folder means each case's first start begins with no partial file.
        std::filesystem::remove_all(installDir);
        ASSERT_TRUE(
            server.setRoute("/setup.bin", R"({"file": "v1.bin", "etag": "\"v1\"", "ranges": true, "stall_at": 0.6})"));
        model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
        startDownload();
        // 60 % of 2 MiB is about 1.2 MiB, so 1 MiB arrives before the stall. The stall timeout is
        // not shortened here, so the transfer hangs until restartModel.
        ASSERT_TRUE(runUiUntil([this] { return partialSize() >= 1024 * 1024; }, 60000));
        restartModel();  // the first start ends while its transfer hangs
        EXPECT_GE(partialSize(), 1024u * 1024u) << "the stop keeps what arrived";
        EXPECT_FALSE(std::filesystem::exists(target())) << "a partial file never takes the installer's name";

        ASSERT_TRUE(server.setRoute("/setup.bin", c.route));
        size_t skip = server.requests().size();
        model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
        // The MD5 is that of the content the case must end with.
        model->setPlayerMd5(utility::md5Hex(c.expected));
        startDownload();
        ASSERT_TRUE(waitForResult());
        EXPECT_EQ(succeeded, 1) << log->dump();
        EXPECT_TRUE(readFile(target()) == c.expected);
        auto requests = requestsAfter(skip, "/setup.bin");
        ASSERT_FALSE(requests.empty());
        // Every case's second start first asks for the rest of the partial file.
        EXPECT_EQ(requests[0].header("Range").rfind("bytes=", 0), 0u) << "the next start asks for the rest";
        ASSERT_EQ(requests.size(), c.requests);
        // When two requests are made, the last one has no Range header.
        EXPECT_EQ(requests.back().header("Range").empty(), c.requests > 1) << "a second request asks for all";
        EXPECT_EQ(log->contains(L"the resumed installer failed its check"), c.wholeAgain);
    }
}

// The spare is tried once after all three requests to a dead address, and never when the address
// works. Its log line follows the libcurl attempt.
TEST_F(InstallerDownload, TheSpareMirrorIsTriedOnceAfterEveryAttemptOnTheAddressFailed) {
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("setup.bin", bytes);
    server.addFile("spare.bin", bytes);
    struct Case {
        const char* name;
        const char* url;
        const char* spare;
        bool success;
        size_t urlRequests, spareRequests;
    } cases[] = {
        {"dead address, spare saves it", "/missing.bin", "/spare.bin", true, 3, 1},
        {"both dead", "/missing.bin", "/also-missing.bin", false, 3, 1},
        {"live address: spare untouched", "/setup.bin", "/spare.bin", true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restartModel();
        log.reset();
        log = std::make_unique<testing_support::LogCapture>();
        size_t skip = server.requests().size();
        model->setPlayerUrl(utility::utf8ToWide(server.url(c.url)));
        model->setPlayerUrlSpare(utility::utf8ToWide(server.url(c.spare)));
        model->setPlayerMd5(utility::md5Hex(bytes));
        startDownload();
        ASSERT_TRUE(waitForResult());
        EXPECT_EQ(succeeded, c.success ? 1 : 0);
        EXPECT_EQ(requestsAfter(skip, c.url).size(), c.urlRequests);
        EXPECT_EQ(requestsAfter(skip, c.spare).size(), c.spareRequests);
        EXPECT_EQ(log->contains(L"download from the spare mirror"), c.spareRequests > 0);
        // The usual attempts log first, the spare after them.
        std::string text = log->dump();
        if (c.spareRequests > 0) {
            EXPECT_LT(text.find("download by vxcurl"), text.find("download from the spare mirror"));
            EXPECT_NE(text.find("spare mirror download finished, success = " + std::to_string(c.success)),
                      std::string::npos);
        }
        if (c.success) {
            EXPECT_TRUE(readFile(target()) == bytes);
        }
    }
    // Across the three cases, one error (both dead) and two successes are expected.
    ASSERT_TRUE(waitForEvents("download_Error", 1));
    ASSERT_TRUE(waitForEvents("download_Success", 2));
    EXPECT_EQ(eventCount("download_Error"), 1u) << "one result per start, whichever address brought it";
}

// Both hashes the variant document gives must match; a mismatch fails as a wrong MD5 does.
TEST_F(InstallerDownload, ASha256MismatchFailsAsAnMd5MismatchDoes) {
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("setup.bin", bytes);
    const std::string md5 = utility::md5Hex(bytes), sha = utility::sha256Hex(bytes);
    const std::string wrongSha(64, 'a');
    struct Case {
        const char* name;
        std::string md5, sha256;
        bool success;
    } cases[] = {
        {"both right", md5, sha, true},
        {"sha256 in capitals", md5, changedCase(sha), true},
        {"sha256 alone", "", sha, true},
        {"sha256 wrong", md5, wrongSha, false},
        {"sha256 alone and wrong", "", wrongSha, false},
    };
    // Setting the MD5 empty leaves SHA-256 as the only check, and the SHA-256 comparison also
    // ignores letter case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restartModel();
        log.reset();
        log = std::make_unique<testing_support::LogCapture>();
        model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
        model->setPlayerMd5(c.md5);
        model->setPlayerSha256(c.sha256);
        startDownload();
        ASSERT_TRUE(waitForResult());
        EXPECT_EQ(succeeded, c.success ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(target()), c.success) << "a file that failed its check must not stay";
        EXPECT_EQ(log->contains(L"installer sha256 mismatch"), !c.success);
    }
}

// For variant 9 the kvr9 entry is read. A number or array where a string belongs leaves the field
// empty, just as an absent key does.
TEST(VariantDocumentDownloadFields, SpareAddressAndSha256AreReadWhenTheyAreStrings) {
    struct Case {
        const char* json;
        std::optional<std::string> sha256;
        std::optional<std::wstring> spare;
    } cases[] = {
        {R"({"kvr9": {"url": "https://a/x", "url_spare": "https://b/x", "sha256": "ab12"}})", "ab12", L"https://b/x"},
        {R"({"kvr9": {"url": "https://a/x", "url_spare": 5, "sha256": ["ab12"]}})", std::nullopt, std::nullopt},
        {R"({"kvr9": {"url": "https://a/x"}})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        VariantDocument doc = readVariantDocument(c.json, 9, "test");
        EXPECT_EQ(doc.sha256, c.sha256);
        EXPECT_EQ(doc.urlSpare, c.spare);
    }
}

TEST(InstallerProgress, ThrottledToOncePerSecondAndUnknownTotalsAssumed) {
    utility::initRuntime();
    DownloaderModel m;
    std::vector<std::tuple<int, int, int>> seen;
    m.setEvents({.onNetProgress = [&](int p, int d, int t) { seen.emplace_back(p, d, t); }});
    // UINT64_MAX stands for an unknown total; the single report expected shows a total of
    // 300000000 and 50 percent for 150000000 bytes received.
    EXPECT_TRUE(m.onDownloadProgress(nullptr, 10, 150000000, UINT64_MAX));
    // A second report in the same second is dropped, although the callback still returns true.
    EXPECT_TRUE(m.onDownloadProgress(nullptr, 10, 160000000, 200000000));  // within the second: dropped
    ASSERT_TRUE(runUiUntil([&] { return !seen.empty(); }));
    // Running the rest of the queue makes sure no dropped report was merely waiting there before
    // the count is checked.
    platform::MainLoop::drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_tuple(50, 150000000, 300000000));
}

}  // namespace
