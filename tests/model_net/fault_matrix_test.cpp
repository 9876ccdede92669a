// The model against bad servers and bad networks: one row per fault, hitting either the configuration
// documents or the installer download, each ending in its outcome within its bound. The documents and the
// installer come from one server (or a bad host); analytics events go to a second server that stays up.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "model/remote_documents.h"
#include "net/vx_curl_downloader.h"
#include "platform/main_loop.h"
#include "support/fault_matrix.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"
#include "utility/ui_dispatcher.h"

namespace {

using namespace fault_matrix;

using testing_support::patternBytes;
using testing_support::readFile;
using testing_support::TestServer;
using Clock = std::chrono::steady_clock;

struct Row {
    const char* fault;
    Side side;
    Host host;
    // Switches of the hit route (server.py), without braces; "$DOC" stands for the good document as a JSON
    // string. When they give no body of their own, the good document (or installer) is the body.
    const char* route;
    // Documents: the variant document's address was used (else the default one after the wait), the
    // open-id document's settings were applied, and how many "getPlayerUrl_error" events were sent.
    bool variantRead;
    bool openIdRead;
    int configErrors;
    // The installer is in place and "download_Success" sent; else no installer and "download_Error".
    bool installed;
    const char* logLine;  // a line the log must hold, or ""
    int boundSeconds;
};

const Row kRows[] = {
    // The configuration documents (both answer alike).
    {"404", Side::Documents, Host::Served, R"("status": 404, "body": "gone")", false, false, 2, true, "error 2", 20},
    {"500", Side::Documents, Host::Served, R"("status": 500, "body": "broken")", false, false, 2, true, "error 1", 20},
    // The first client's 503 is followed by libcurl's success; the open-id document gets no second try.
    {"503 then success", Side::Documents, Host::Served, R"("fail_first": 1, "fail_status": 503)", true, false, 1, true,
     "error 1", 20},
    {"stall mid-body", Side::Documents, Host::Served, R"("stall_after": 10)", false, false, 2, true,
     "curl transfer stalled", 40},
    {"body cut short", Side::Documents, Host::Served, R"("truncate_after": 10)", false, false, 2, true, "error 2", 20},
    {"no length", Side::Documents, Host::Served, R"("no_content_length": true)", true, true, 0, true, "", 20},
    {"6 redirects", Side::Documents, Host::Served, R"("redirect": 6)", true, true, 0, true, "", 20},
    // Each hop answers within the stall time-out, the whole chain takes longer.
    {"6 slow redirects", Side::Documents, Host::Served, R"("redirect": 6, "delay": 0.5)", true, true, 0, true, "", 30},
    {"redirect loop", Side::Documents, Host::Served, R"("redirect_loop": true)", false, false, 2, true, "error 2", 40},
    {"very slow body", Side::Documents, Host::Served, R"("rate": 60)", true, true, 0, true, "", 40},
    {"malformed JSON", Side::Documents, Host::Served, R"("body": "{\"kvr9\": {\"url\": ")", false, false, 1, true,
     "configuration document malformed", 20},
    {"wrong types", Side::Documents, Host::Served,
     R"("json": {"kvr9": {"url": 9, "ver": [], "md5": {}}, "title": 7, "ad": true, "result": "x"})", false, false, 0,
     true, "", 20},
    {"10 MiB document", Side::Documents, Host::Served, R"("size": 10485760, "prefix": $DOC)", false, false, 2, true,
     "the answer is larger than 1048576 bytes", 20},
    {"10 MiB document, no length", Side::Documents, Host::Served,
     R"("size": 10485760, "prefix": $DOC, "no_content_length": true)", false, false, 2, true,
     "the answer is larger than 1048576 bytes", 20},
    {"untrusted certificate", Side::Documents, Host::Untrusted, "", false, false, 2, false, "error 2", 20},
    {"connection refused", Side::Documents, Host::Refused, "", false, false, 2, false, "error 2", 20},
    {"host does not resolve", Side::Documents, Host::Unresolved, "", false, false, 2, false, "error 2", 30},

    // The installer download (the documents are fine).
    {"404", Side::Installer, Host::Served, R"("status": 404, "body": "gone")", true, true, 0, false,
     "download file error", 20},
    {"500", Side::Installer, Host::Served, R"("status": 500, "body": "broken")", true, true, 0, false,
     "download file error", 20},
    {"503 then success", Side::Installer, Host::Served, R"("fail_first": 1, "fail_status": 503)", true, true, 0, true,
     "download file success", 20},
    {"stall mid-body", Side::Installer, Host::Served, R"("stall_after": 300000)", true, true, 0, false,
     "curl transfer stalled", 40},
    {"body cut short", Side::Installer, Host::Served, R"("truncate_after": 300000)", true, true, 0, false,
     "download file error", 20},
    {"no length", Side::Installer, Host::Served, R"("no_content_length": true)", true, true, 0, true,
     "download file success", 20},
    {"6 redirects", Side::Installer, Host::Served, R"("redirect": 6)", true, true, 0, true, "download file success",
     15},
    {"6 slow redirects", Side::Installer, Host::Served, R"("redirect": 6, "delay": 0.5)", true, true, 0, true,
     "download file success", 30},
    {"redirect loop", Side::Installer, Host::Served, R"("redirect_loop": true)", true, true, 0, false,
     "download file error", 40},
    // About 4 s of body at a steady pace, twice the stall time-out.
    {"very slow body", Side::Installer, Host::Served, R"("rate": 400000)", true, true, 0, true, "download file success",
     40},
    {"wrong MD5", Side::Installer, Host::Served, "", true, true, 0, false, "installer md5 mismatch", 20},
    {"untrusted certificate", Side::Installer, Host::Untrusted, "", true, true, 0, false, "download file error", 20},
    {"server gone", Side::Installer, Host::Gone, "", true, true, 0, false, "download file error", 20},
    {"connection refused", Side::Installer, Host::Refused, "", true, true, 0, false, "download file error", 20},
    {"host does not resolve", Side::Installer, Host::Unresolved, "", true, true, 0, false, "download file error", 30},
};

void PrintTo(const Row& row, std::ostream* out) { fault_matrix::printRow(row, out); }

// One server for the whole suite takes the events and, in most rows, serves the documents and the installer;
// a second one has a CA nobody trusts. A row whose server goes away gets a server of its own.
class FaultHosts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // A name under .invalid must fail at once, also on a machine without a name server.
        resolver_ = new testing_support::ScopedEnv("RES_OPTIONS", "timeout:1 attempts:1");
        shared_ = new TestServer();
        stranger_ = new TestServer();
    }
    static void TearDownTestSuite() {
        delete stranger_;
        delete shared_;
        delete resolver_;
    }
    void SetUp() override {
        ASSERT_TRUE(shared_->ok() && stranger_->ok());
        ASSERT_TRUE(shared_->clearRoutes());
        eventsBefore_ = shared_->requests().size();
        net::CHttpClient::setStallTimeoutSeconds(kStallSeconds);
        VxCurlDownloader::setStallTimeoutMs(kCurlStallMs);
        utility::initRuntime();
        ConfigImp::instance()->reset();
    }
    void TearDown() override {
        model.reset();
        log.reset();
        deployment.reset();
        utility::Deployment::reload();
        ConfigImp::instance()->reset();
        net::CHttpClient::setStallTimeoutSeconds(60);
        VxCurlDownloader::setStallTimeoutMs(60000);
    }

    // Documents, installer and events on `served` (the shared server unless the row brings its own).
    void pointDeploymentAt(const std::string& documentsHost) {
        deployment = std::make_unique<testing_support::ScopedEnv>(
            "NIMBARO_DEPLOYMENT", shared_->writeDeploymentFile(documentsHost, {shared_->caFile(), served->caFile()}));
        utility::Deployment::reload();
    }
    // "https://host:port" of the row's bad host, or of the served one.
    std::string hostOf(Host host) const {
        switch (host) {
            case Host::Untrusted: return stranger_->baseUrl();
            case Host::Refused: return "https://127.0.0.1:" + std::to_string(refusedPort);
            case Host::Unresolved: return "https://nowhere.invalid:" + std::to_string(served->port());
            default: return served->baseUrl();
        }
    }
    size_t eventCount(const std::string& name) const {
        auto requests = shared_->requests();
        size_t n = 0;
        for (size_t i = eventsBefore_; i < requests.size(); ++i)
            n += requests[i].path == "/mp/collect" && requests[i].body.find("\"" + name + "\"") != std::string::npos;
        return n;
    }
    bool waitForEvent(const std::string& name, size_t count = 1) const {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (eventCount(name) < count && Clock::now() < deadline)
            platform::MainLoop::runUntil([] { return false; }, 20);
        return eventCount(name) >= count;
    }

    testing_support::IsolatedHome home;
    TestServer* served = shared_;
    std::unique_ptr<TestServer> own;  // the row's own server, when it stops it
    int refusedPort = testing_support::closedLocalPort();
    std::unique_ptr<testing_support::ScopedEnv> deployment;
    std::unique_ptr<DownloaderModel> model;
    std::unique_ptr<testing_support::LogCapture> log;

    static TestServer* shared_;
    static TestServer* stranger_;

private:
    static testing_support::ScopedEnv* resolver_;
    size_t eventsBefore_ = 0;
};

TestServer* FaultHosts::shared_ = nullptr;
TestServer* FaultHosts::stranger_ = nullptr;
testing_support::ScopedEnv* FaultHosts::resolver_ = nullptr;

class FaultMatrix : public FaultHosts, public testing::WithParamInterface<Row> {};

TEST_P(FaultMatrix, EndsInItsOutcomeWithinItsBound) {
    const Row& row = GetParam();
    const std::string installer = patternBytes(1536 * 1024);  // over the 1 MiB the libcurl fallback demands
    if (row.host == Host::Gone) {
        own = std::make_unique<TestServer>();
        ASSERT_TRUE(own->ok());
        served = own.get();
    }
    served->addFile("setup.bin", installer);
    served->addFile(kDefaultFile, installer);
    stranger_->addFile("setup.bin", installer);

    Host documentsHost = row.side == Side::Documents ? row.host : Host::Served;
    Host installerHost = row.side == Side::Installer && row.host != Host::Gone ? row.host : Host::Served;
    std::string installerUrl = hostOf(installerHost) + kInstallerPath;
    ASSERT_TRUE(setRowRoutes(*served, row, installerUrl, installer, installerHost == Host::Served));

    pointDeploymentAt(hostOf(documentsHost));
    log = std::make_unique<testing_support::LogCapture>();

    std::string installDir = home.home() + "/Nimbaro/Nimbaro9/";
    int succeeded = 0, failed = 0;
    model = std::make_unique<DownloaderModel>();
    model->setRetryPeriodMs(20);
    model->setEvents({.onDownloadFailed = [&] { ++failed; }, .onDownloadSucceeded = [&] { ++succeeded; }});

    // The person reads the start page while the documents arrive, then installs.
    const auto started = Clock::now();
    const auto bound = std::chrono::seconds(row.boundSeconds);
    auto msLeft = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + bound - Clock::now()).count();
        return uint32_t(left > 0 ? left : 0);
    };
    model->initWithFileName(L"nimbaro9_en_12345_x", nullptr);
    model->setInstallPath(utility::utf8ToWide(installDir));
    ASSERT_TRUE(testing_support::runUiUntil([&] { return model->configurationComplete(); }, msLeft()))
        << "the configuration did not complete within " << row.boundSeconds << " s\n"
        << log->dump();
    if (row.side == Side::Installer && row.host == Host::Gone) served->stop();
    model->startDownloadPlayer();
    ASSERT_TRUE(testing_support::runUiUntil([&] { return succeeded + failed > 0; }, msLeft()))
        << "no download result within " << row.boundSeconds << " s\n"
        << log->dump();
    EXPECT_EQ(succeeded + failed, 1);

    std::wstring expectedUrl =
        row.variantRead ? utility::utf8ToWide(installerUrl) : utility::utf8ToWide(hostOf(documentsHost) + kDefaultPath);
    EXPECT_EQ(model->getPlayerUrl(), expectedUrl);
    EXPECT_EQ(model->campaign().title, row.openIdRead ? L"Fault Matrix" : L"") << log->dump();
    EXPECT_EQ(succeeded, row.installed ? 1 : 0) << log->dump();
    std::string target = installDir + "Nimbaro";
    if (row.installed)
        EXPECT_TRUE(readFile(target) == installer) << "the whole installer is in place";
    else
        EXPECT_FALSE(std::filesystem::exists(target)) << "no installer to run after a failure";
    if (*row.logLine) {
        EXPECT_TRUE(log->contains(utility::utf8ToWide(row.logLine))) << row.logLine << "\n" << log->dump();
    }

    EXPECT_TRUE(waitForEvent(row.installed ? "download_Success" : "download_Error"));
    if (!row.variantRead) {
        EXPECT_TRUE(waitForEvent("download_defaultUrl"));
    }
    if (row.configErrors > 0) {
        EXPECT_TRUE(waitForEvent("getPlayerUrl_error", size_t(row.configErrors)));
    }
    model.reset();  // sends what is still queued
    EXPECT_EQ(eventCount("getPlayerUrl_error"), size_t(row.configErrors));
    EXPECT_EQ(eventCount("download_defaultUrl"), row.variantRead ? 0u : 1u);
    EXPECT_EQ(eventCount(row.installed ? "download_Error" : "download_Success"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, testing::ValuesIn(kRows), fault_matrix::rowName<Row>);

// A slow body is progress, not a stall: the window hears of it again and again while it arrives.
TEST_F(FaultHosts, VerySlowInstallerKeepsReportingProgress) {
    const std::string installer = patternBytes(1536 * 1024);
    served->addFile("setup.bin", installer);
    ASSERT_TRUE(served->setRoute(kInstallerPath, R"({"file": "setup.bin", "rate": 400000})"));
    pointDeploymentAt(served->baseUrl());
    model = std::make_unique<DownloaderModel>();
    model->setStartConfigurationFetch(false);
    model->setInstallPath(utility::utf8ToWide(home.home() + "/Nimbaro/Nimbaro9/"));
    model->setPlayerUrl(utility::utf8ToWide(served->url(kInstallerPath)));
    std::vector<int> percents;
    bool done = false;
    model->setEvents({.onNetProgress = [&](int percent, int, int) { percents.push_back(percent); },
                      .onDownloadFailed = [&] { done = true; },
                      .onDownloadSucceeded = [&] { done = true; }});
    model->startDownloadPlayer();
    ASSERT_TRUE(testing_support::runUiUntil([&] { return done; }, 40000));
    ASSERT_GE(percents.size(), 3u) << "about one report a second over some 4 s";
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]) << "progress moves on";
}

}  // namespace
