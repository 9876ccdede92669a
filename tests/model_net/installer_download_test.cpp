#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/main_loop.h"

#include "duration_label.h"
#include "model_fixture.h"
#include "utility/md5.h"
#include "utility/text_codec.h"

using namespace model_test;
using testing_support::patternBytes;
using testing_support::readFile;
using testing_support::runUiUntil;

namespace {

class InstallerDownload : public ModelWithServer {
protected:
    void SetUp() override {
        ModelWithServer::SetUp();
        installDir = home.home() + "/Nimbaro/Nimbaro9/";
        model->installPath = utility::utf8ToWide(installDir);
        model->openId = L"12345";
        model->onDownloadSucceeded = [this] {
            ++succeeded;
            finished = Clock::now();
        };
        model->onDownloadFailed = [this] {
            ++failed;
            finished = Clock::now();
        };
        model->onNetProgress = [this](int percent, int, int) { lastPercent = percent; };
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

    using Clock = std::chrono::steady_clock;
    std::string installDir;
    Clock::time_point started, finished;
    int succeeded = 0;
    int failed = 0;
    int lastPercent = -1;
};

TEST_F(InstallerDownload, QuickDownloadSucceedsWithLabelZero) {
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("setup.bin", bytes);
    model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
    model->playerMd5 = utility::md5Hex(bytes);
    for (auto& c : model->playerMd5) c = char(toupper(c));  // letter case does not matter
    startDownload();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(readFile(target()), bytes) << "the install folder is created and the file moved into place";
    EXPECT_FALSE(std::filesystem::exists(target() + ".tmp"));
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
    EXPECT_TRUE(isDurationLabel(events().back().second, "12345", 1000, elapsedMs()));
    EXPECT_GE(lastPercent, 0) << "progress reached the window";
}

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
    server.setRoute("/flaky.bin", R"({"fail_first": 1})");
    model->setPlayerUrl(utility::utf8ToWide(server.url("/flaky.bin")));
    model->startDownloadPlayer();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(requestsTo("/flaky.bin"), 2u);
    EXPECT_EQ(readFile(target()), bytes);
}

TEST_F(InstallerDownload, Md5MismatchFailsAndRemovesTheFile) {
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("setup.bin", bytes);
    model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
    model->playerMd5 = "0123456789abcdef0123456789abcdef";
    model->startDownloadPlayer();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(std::filesystem::exists(target())) << "a file that failed its check must not stay to be run";
    ASSERT_TRUE(waitForEvents("download_Error", 1));
}

TEST_F(InstallerDownload, AddressArrivingOnTheThirdTickStartsWithoutTheDefault) {
    std::string bytes = patternBytes(64 * 1024);
    server.addFile("late.bin", bytes);
    model->retryPeriodMs = 20;
    model->startDownloadPlayer();  // no address yet: the retry timer waits
    ASSERT_TRUE(runUiUntil([this] { return model->retryTicks() == 2; }));
    model->setPlayerUrl(utility::utf8ToWide(server.url("/late.bin")));  // the fetch thread's write
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(model->retryTicks(), 3);
    EXPECT_EQ(succeeded, 1);
    ASSERT_TRUE(waitForEvents("download_Success", 1));
    EXPECT_EQ(eventCount("download_defaultUrl"), 0u);
}

TEST_F(InstallerDownload, AddressThatNeverArrivesFallsBackOnTheEighthTick) {
    ConfigImp::instance()->setPlayer9();
    std::string bytes = patternBytes(2 * 1024 * 1024);
    server.addFile("download/package/Nimbaro9.0.exe", bytes);
    model->retryPeriodMs = 20;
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
        model = std::make_unique<DownloaderModel>();
        model->installPath = utility::utf8ToWide(installDir);
        model->onDownloadFailed = [this] { ++failed; };
        log.reset();  // one capture at a time
        log = std::make_unique<testing_support::LogCapture>();
        failed = 0;
        model->setPlayerUrl(utility::utf8ToWide(c.url));
        model->playerMd5 = c.md5;
        model->startDownloadPlayer();
        ASSERT_TRUE(runUiUntil([this] { return failed > 0; }, 60000));
        EXPECT_EQ(log->contains(L"plain http and the configuration gives no md5: refused"), c.refused);
        EXPECT_EQ(log->contains(L"start download player playerurl is"), !c.refused) << "transports tried";
    }
}

TEST(InstallerProgress, ThrottledToOncePerSecondAndUnknownTotalsAssumed) {
    utility::initRuntime();
    DownloaderModel m;
    std::vector<std::tuple<int, int, int>> seen;
    m.onNetProgress = [&](int p, int d, int t) { seen.emplace_back(p, d, t); };
    EXPECT_TRUE(m.onDownloadProgress(nullptr, 10, 150000000, UINT64_MAX));
    EXPECT_TRUE(m.onDownloadProgress(nullptr, 10, 160000000, 200000000));  // within the second: dropped
    ASSERT_TRUE(runUiUntil([&] { return !seen.empty(); }));
    platform::MainLoop::drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_tuple(50, 150000000, 300000000));
}

}  // namespace
