// Both HTTP clients go through the proxy that the desktop's settings pick (here: https_proxy, read by the
// desktop's proxy resolver). The server is reached as "installer.test", a name only the test proxy
// "resolves", so a download that succeeds cannot have gone around the proxy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "net/http_downloader.h"
#include "net/vx_curl_downloader.h"
#include "platform/http_session.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"

using namespace testing_support;

namespace {

struct ProxiedClient {
    const char* name;
    // The body, or nullopt when the download failed.
    std::function<std::optional<std::string>(const std::string& url, const std::string& path)> download;
};

const ProxiedClient kProxiedClients[] = {
    {"platform client, file",
     [](const std::string& url, const std::string& path) -> std::optional<std::string> {
         net::CHttpDownloader downloader;
         if (!downloader.downloadToFile(utility::utf8ToWide(url), utility::utf8ToWide(path), nullptr)) return {};
         return readFile(path);
     }},
    {"platform client, memory",
     [](const std::string& url, const std::string&) -> std::optional<std::string> {
         net::CHttpDownloader downloader;
         std::string body;
         if (!downloader.downloadToMemory(body, utility::utf8ToWide(url))) return {};
         return body;
     }},
    {"libcurl, file",
     [](const std::string& url, const std::string& path) -> std::optional<std::string> {
         if (!VxCurlDownloader::downloadFile(utility::utf8ToWide(path), url, {})) return {};
         return readFile(path);
     }},
    {"libcurl, memory",
     [](const std::string& url, const std::string&) -> std::optional<std::string> {
         std::string body;
         if (!VxCurlDownloader::downloadMemory(url, body)) return {};
         return body;
     }},
};

constexpr const char* kChildVariable = "NIMBARO_PROXY_TEST_CHILD";

// The desktop's proxy resolver is chosen once per process, and the other tests' servers fix it to direct
// connections. So each test here runs itself again in a fresh process of this program, unless it is that
// process; false in the parent, which only checks how the child ended.
bool inFreshProcess() {
    if (std::getenv(kChildVariable)) return true;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    TempDir output;
    auto code = runProgram({"/proc/self/exe", filter}, {{kChildVariable, "1"}}, 120000, output.path());
    std::string out = readFile(output.file("stdout.txt"));
    EXPECT_EQ(code, 0) << out << readFile(output.file("stderr.txt"));
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << "the child ran no test:\n" << out;
    return false;
}

class ThroughProxy : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VxCurlDownloader::globalInit(); }
    static void TearDownTestSuite() { VxCurlDownloader::globalCleanup(); }

    void SetUp() override {
        if (!std::getenv(kChildVariable)) return;
        server = std::make_unique<TestServer>(R"({"cert_hosts": ["installer.test"]})");
        ASSERT_TRUE(server->ok());
        // The server's own set-up forces direct connections for every other test; this one needs the
        // desktop's resolver, which reads the variables below.
        resolver = std::make_unique<ScopedEnv>("GIO_USE_PROXY_RESOLVER", std::nullopt);
        deployment = std::make_unique<ScopedEnv>("NIMBARO_DEPLOYMENT", server->writeDeploymentFile());
        utility::Deployment::reload();
        server->addFile("setup.bin", bytes);
        address = "https://installer.test:" + std::to_string(server->port()) + "/setup.bin";
    }
    void TearDown() override {
        proxyVariables.clear();
        deployment.reset();
        utility::Deployment::reload();
    }
    void useProxy(const TestProxy& proxy) {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"})
            proxyVariables.push_back(std::make_unique<ScopedEnv>(name, proxy.url()));
    }

    IsolatedHome home;
    TempDir dir;
    std::unique_ptr<TestServer> server;
    const std::string bytes = patternBytes(200000);
    std::string address;
    std::unique_ptr<ScopedEnv> resolver, deployment;
    std::vector<std::unique_ptr<ScopedEnv>> proxyVariables;
};

TEST_F(ThroughProxy, BothClientsDownloadThroughTheDesktopsProxy) {
    if (!inFreshProcess()) return;
    TestProxy proxy;
    ASSERT_TRUE(proxy.ok());
    useProxy(proxy);
    ASSERT_EQ(platform::proxyForUrl(address), proxy.url());

    std::string tunnel = "installer.test:" + std::to_string(server->port());
    for (const auto& client : kProxiedClients) {
        SCOPED_TRACE(client.name);
        size_t before = proxy.connectTargets().size();
        auto body = client.download(address, dir.file("setup.bin"));
        ASSERT_TRUE(body.has_value());
        EXPECT_TRUE(*body == bytes);
        auto targets = proxy.connectTargets();
        ASSERT_GT(targets.size(), before);
        EXPECT_EQ(targets.back(), tunnel);
    }
}

TEST_F(ThroughProxy, AProxyAskingForCredentialsFailsTheDownloadWithAClearLogLine) {
    if (!inFreshProcess()) return;
    TestProxy proxy(true);
    ASSERT_TRUE(proxy.ok());
    useProxy(proxy);
    for (const auto& client : kProxiedClients) {
        SCOPED_TRACE(client.name);
        LogCapture log;
        EXPECT_FALSE(client.download(address, dir.file("refused.bin")).has_value());
        EXPECT_TRUE(log.contains(L"the proxy refused the download: it asks for credentials (407)")) << log.dump();
    }
    EXPECT_FALSE(proxy.connectTargets().empty());
    EXPECT_TRUE(server->requests().empty()) << "nothing got past the proxy";
}

}  // namespace
