// The main window against bad servers and bad networks, one row per fault hitting either the configuration
// documents or the installer download: what the person sees (the failed-download box and the address its
// browser button opens, the progress moving, the finish page), each within its bound. A download that
// succeeds goes on to the installation step, which kills the emulator's programs: those rows hold the
// emulator_processes lock (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <thread>

#include "net/vx_curl_downloader.h"
#include "platform/window_headless.h"
#include "skinui/core/container.h"
#include "support/fault_matrix.h"
#include "support/test_env.h"
#include "ui_fixture.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

using namespace fault_matrix;

using testing_support::patternBytes;
using testing_support::TestServer;
using Clock = std::chrono::steady_clock;

// The only box that a failing row may leave open. Its Yes button must open the address that the
// download used.
const wchar_t* const kFailedBox = L"Failed to download simulator kernel. Download it with your browser?";

// One fault case: what it hits, which host serves that side, the route switches, and the expected
// outcome with its time limit.
struct Row {
    const char* fault;
    // Only the side named here meets the fault. The other side is always served by the good
    // server, as documentsHost and installerHost below show.
    Side side;
    Host host;
    // Switches of the hit route (server.py), without braces; "$DOC" stands for the good document as a JSON
    // string. Without a body of their own, the good document (or installer) is the body.
    const char* route;
    bool variantRead;  // the download used the document's address, else the default one
    bool installed;    // the window moved on to the installation and the finish page; else the failed box
    // The limit covers the whole run in seconds, from just before the model starts, through the
    // documents and the download, to the outcome. Stalls, loops and slow bodies get 40, and
    // unresolved hosts get 30.
    int boundSeconds;
};

// The default address sits on the documents host (see expectedUrl). So when that host cannot be
// reached at all, the download fails too. When the host answers but the document is bad, the
// download falls back and still installs.
const Row kRows[] = {
    {"404", Side::Documents, Host::Served, R"("status": 404, "body": "gone")", false, true, 20},
    {"500", Side::Documents, Host::Served, R"("status": 500, "body": "broken")", false, true, 20},
    {"503 then success", Side::Documents, Host::Served, R"("fail_first": 1, "fail_status": 503)", true, true, 20},
    {"stall mid-body", Side::Documents, Host::Served, R"("stall_after": 10)", false, true, 40},
    {"body cut short", Side::Documents, Host::Served, R"("truncate_after": 10)", false, true, 20},
    {"no length", Side::Documents, Host::Served, R"("no_content_length": true)", true, true, 20},
    {"6 redirects", Side::Documents, Host::Served, R"("redirect": 6)", true, true, 20},
    {"redirect loop", Side::Documents, Host::Served, R"("redirect_loop": true)", false, true, 40},
    {"very slow body", Side::Documents, Host::Served, R"("rate": 60)", true, true, 40},
    {"malformed JSON", Side::Documents, Host::Served, R"("body": "{\"kvr9\": {\"url\": ")", false, true, 20},
    {"wrong types", Side::Documents, Host::Served, R"("json": {"kvr9": {"url": 9}, "title": 7})", false, true, 20},
    {"10 MiB document", Side::Documents, Host::Served, R"("size": 10485760, "prefix": $DOC)", false, true, 20},
    {"untrusted certificate", Side::Documents, Host::Untrusted, "", false, false, 20},
    {"connection refused", Side::Documents, Host::Refused, "", false, false, 20},
    {"host does not resolve", Side::Documents, Host::Unresolved, "", false, false, 30},

    {"404", Side::Installer, Host::Served, R"("status": 404, "body": "gone")", true, false, 20},
    {"500", Side::Installer, Host::Served, R"("status": 500, "body": "broken")", true, false, 20},
    {"503 then success", Side::Installer, Host::Served, R"("fail_first": 1, "fail_status": 503)", true, true, 20},
    {"stall mid-body", Side::Installer, Host::Served, R"("stall_after": 300000)", true, false, 40},
    {"body cut short", Side::Installer, Host::Served, R"("truncate_after": 300000)", true, false, 20},
    {"no length", Side::Installer, Host::Served, R"("no_content_length": true)", true, true, 20},
    {"6 redirects", Side::Installer, Host::Served, R"("redirect": 6)", true, true, 20},
    {"redirect loop", Side::Installer, Host::Served, R"("redirect_loop": true)", true, false, 40},
    {"very slow body", Side::Installer, Host::Served, R"("rate": 400000)", true, true, 40},
    {"wrong MD5", Side::Installer, Host::Served, "", true, false, 20},
    {"untrusted certificate", Side::Installer, Host::Untrusted, "", true, false, 20},
    {"server gone", Side::Installer, Host::Gone, "", true, false, 20},
    {"connection refused", Side::Installer, Host::Refused, "", true, false, 20},
    {"host does not resolve", Side::Installer, Host::Unresolved, "", true, false, 30},
};

// Lets gtest print a Row in failure messages through the shared printer.
void PrintTo(const Row& row, std::ostream* out) { fault_matrix::printRow(row, out); }

class WindowFaultMatrix : public MainFrameFixture, public testing::WithParamInterface<Row> {
protected:
    static void SetUpTestSuite() {
        // RES_OPTIONS limits each name lookup to one attempt of one second, so the unresolved rows
        // fail within their bound. It is set before the shared setup and removed after it.
        resolver_ = new testing_support::ScopedEnv("RES_OPTIONS", "timeout:1 attempts:1");
        MainFrameFixture::SetUpTestSuite();
        // The stranger serves the untrusted rows. Its CA file is not among those that
        // pointDeploymentAt writes into the deployment file.
        stranger_ = new TestServer();
    }
    static void TearDownTestSuite() {
        delete stranger_;
        MainFrameFixture::TearDownTestSuite();
        delete resolver_;
    }
    void SetUp() override {
        MainFrameFixture::SetUp();
        ASSERT_TRUE(stranger_->ok());
        // Marks where this test's requests begin on the shared server, so sent() ignores events
        // from earlier tests.
        requestsBefore_ = server().requests().size();
        // The stall limits are lowered so that the stall rows end within their bound.
        net::CHttpClient::setStallTimeoutSeconds(kStallSeconds);
        VxCurlDownloader::setStallTimeoutMs(kCurlStallMs);
    }
    // The deployment variable is dropped before the reload, so the reload reads the environment as
    // it was. The stall limits go back to 60 s and 60000 ms.
    void TearDown() override {
        MainFrameFixture::TearDown();
        deployment_.reset();
        utility::Deployment::reload();
        net::CHttpClient::setStallTimeoutSeconds(60);
        VxCurlDownloader::setStallTimeoutMs(60000);
    }
    // Served and Gone both map to served. For the Gone row, served is the test's own server, which
    // is stopped later.
    std::string hostOf(Host host) const {
        switch (host) {
            case Host::Untrusted: return stranger_->baseUrl();
            case Host::Refused: return "https://127.0.0.1:" + std::to_string(refusedPort_);
            // A .invalid name never resolves, so this row fails on the lookup while keeping the
            // served port.
            case Host::Unresolved: return "https://nowhere.invalid:" + std::to_string(served->port());
            default: return served->baseUrl();
        }
    }
    void pointDeploymentAt(const std::string& documentsHost) {
        deployment_ = std::make_unique<testing_support::ScopedEnv>(
            "NIMBARO_DEPLOYMENT", server().writeDeploymentFile(documentsHost, {server().caFile(), served->caFile()}));
        utility::Deployment::reload();
    }

    // Whether this test's window sent the analytics event `name` (events travel on a background job).
    bool sent(const std::string& name) const {
        // Polls every 20 ms for up to 20 s.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            auto requests = server().requests();
            for (size_t i = requestsBefore_; i < requests.size(); ++i)
                if (requests[i].path == "/mp/collect" && requests[i].body.find("\"" + name + "\"") != std::string::npos)
                    return true;
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Clicks the button `label` of the newest general box.
    void clickBoxButton(const std::wstring& label) {
        SkinUI::CPaintManagerUI* pm = windowWith(L"msgiconimage");
        ASSERT_NE(pm, nullptr);
        auto* bar = static_cast<SkinUI::CContainerUI*>(pm->FindControl(L"bottombar"));
        for (int i = 0; bar && i < bar->GetCount(); ++i) {
            SkinUI::CControlUI* item = bar->GetItemAt(i);
            if (!item->GetInterface(L"Selection") || item->GetText() != label) continue;
            const SkinUI::SkinRect& r = item->GetPos();
            static_cast<platform::HeadlessWindow*>(pm->GetPaintWindow())
                ->click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            settle();
            return;
        }
        FAIL() << "no button " << utility::wideToUtf8(label);
    }

    // Points to the shared server unless the Gone row swaps in its own server, so that stopping it
    // leaves the shared one running.
    TestServer* served = &server();
    std::unique_ptr<TestServer> own;

private:
    size_t requestsBefore_ = 0;
    static TestServer* stranger_;
    static testing_support::ScopedEnv* resolver_;
    std::unique_ptr<testing_support::ScopedEnv> deployment_;
    // A local port with nothing listening on it, for the refused rows.
    int refusedPort_ = testing_support::closedLocalPort();
};

TestServer* WindowFaultMatrix::stranger_ = nullptr;
testing_support::ScopedEnv* WindowFaultMatrix::resolver_ = nullptr;

TEST_P(WindowFaultMatrix, ShowsItsOutcomeWithinItsBound) {
    const Row& row = GetParam();
    // Not a program: the installation step cannot start it and ends on the finish page at once.
    const std::string installer = patternBytes(1536 * 1024);
    if (row.host == Host::Gone) {
        own = std::make_unique<TestServer>();
        ASSERT_TRUE(own->ok());
        served = own.get();
    }
    // The installer is served under both names, so both the routed address and the default one can
    // deliver it.
    served->addFile("setup.bin", installer);
    served->addFile(kDefaultFile, installer);

    Host documentsHost = row.side == Side::Documents ? row.host : Host::Served;
    // For the Gone row the installer is served normally until the server is stopped, once the
    // documents have arrived.
    Host installerHost = row.side == Side::Installer && row.host != Host::Gone ? row.host : Host::Served;
    std::string installerUrl = hostOf(installerHost) + kInstallerPath;
    ASSERT_TRUE(setRowRoutes(*served, row, installerUrl, installer, installerHost == Host::Served));
    pointDeploymentAt(hostOf(documentsHost));

    const auto started = Clock::now();
    // Returns the milliseconds left of the row's bound, never below 0. With a 20 s bound and 7.5 s
    // spent it returns 12500, and past the bound it returns 0.
    auto msLeft = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        started + std::chrono::seconds(row.boundSeconds) - Clock::now())
                        .count();
        return uint32_t(left > 0 ? left : 0);
    };
    model->setStartConfigurationFetch(true);
    // Retries every 20 ms, so that a retried fetch fits within the bound.
    model->setRetryPeriodMs(20);
    model->initWithFileName(L"nimbaro9_en_12345_x", nullptr);
    model->setInstallPath(utility::utf8ToWide(installDir));
    open();
    // The person reads the start page while the documents arrive.
    ASSERT_TRUE(waitFor([&] { return model->configurationComplete(); }, msLeft()));
    // The server is stopped only after the documents arrived, so the fault hits the download
    // alone.
    if (row.host == Host::Gone) served->stop();
    click(L"installnowbtn");
    ASSERT_EQ(page(), 2);

    std::set<std::wstring> statuses;
    // Each poll records the status label while the window exists, so that a passing installation
    // step is seen even if it is brief.
    auto outcome = [&] {
        if (!mainWindowGone()) statuses.insert(text(L"loadingprogresslabel"));
        return !openBoxes().empty() || page() == 4;
    };
    ASSERT_TRUE(waitFor(outcome, msLeft())) << "no outcome within " << row.boundSeconds << " s, on page " << page()
                                            << ": " << utility::wideToUtf8(text(L"loadingprogresslabel"));
    // A row that read the document expects its installer address. Any other row expects the
    // default path on the documents host.
    std::string expectedUrl = row.variantRead ? installerUrl : hostOf(documentsHost) + kDefaultPath;
    if (row.installed) {
        EXPECT_TRUE(openBoxes().empty());
        EXPECT_EQ(page(), 4) << "the finish page";
        EXPECT_TRUE(statuses.count(L"Installing, please wait...")) << "the installation step was shown";
        EXPECT_TRUE(sent("download_Success"));
    } else {
        ASSERT_EQ(openBoxes(), std::vector<std::wstring>{kFailedBox});
        EXPECT_EQ(page(), 2) << "the progress page stays behind the box";
        // No installed folder appears in the install directory.
        EXPECT_FALSE(std::filesystem::exists(installDir + "Nimbaro")) << "no installer to run";
        clickBoxButton(L"Yes");
        EXPECT_EQ(openedUrls, std::vector<std::wstring>{utility::utf8ToWide(expectedUrl)})
            << "the browser is offered the address the download used";
        EXPECT_TRUE(sent("download_Error"));
    }
    if (!row.variantRead) {
        // A row that did not read the document must report its fallback to the default address.
        EXPECT_TRUE(sent("download_defaultUrl"));
    }
}

bool reachesInstallation(const Row& row) { return row.installed; }
// The rows are split by outcome, so the rows that reach the installation form a suite of their
// own.
INSTANTIATE_TEST_SUITE_P(Installing, WindowFaultMatrix, testing::ValuesIn(rowsWhere(kRows, reachesInstallation, true)),
                         fault_matrix::rowName<Row>);
INSTANTIATE_TEST_SUITE_P(Failing, WindowFaultMatrix, testing::ValuesIn(rowsWhere(kRows, reachesInstallation, false)),
                         fault_matrix::rowName<Row>);

// A body that arrives slowly is shown moving, with no failure on the way.
using WindowFaultSlowBody = MainFrameFixture;

TEST_F(WindowFaultSlowBody, ShowsMovingProgress) {
    net::CHttpClient::setStallTimeoutSeconds(kStallSeconds);
    server().addFile("setup.bin", patternBytes(1536 * 1024));
    // The route delivers the 1.5 MiB file at a limited rate, so the download lasts long enough for
    // several percentages to be shown.
    ASSERT_TRUE(server().setRoute(kInstallerPath, R"({"file": "setup.bin", "rate": 400000})"));
    model->setPlayerUrl(wideUrl(kInstallerPath));
    open();
    click(L"installnowbtn");
    std::set<std::wstring> shown;
    ASSERT_TRUE(waitFor(
        [&] {
            if (!mainWindowGone()) shown.insert(text(L"loadingprogresslabel"));
            return !openBoxes().empty() || page() == 4;
        },
        40000));
    net::CHttpClient::setStallTimeoutSeconds(60);
    EXPECT_TRUE(openBoxes().empty());
    std::set<std::wstring> percents;
    for (const std::wstring& s : shown)
        if (s.starts_with(L"Downloading...(") && s != L"Downloading...(100%)") percents.insert(s);
    EXPECT_GE(percents.size(), 2u) << "the percentage moved while the body arrived";
}

}  // namespace
}  // namespace ui_test
