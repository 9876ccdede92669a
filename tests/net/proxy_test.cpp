// Both HTTP clients go through the proxy that the desktop's settings pick (here: https_proxy, read by the
// desktop's proxy resolver). The server is reached as "installer.test", a name only the test proxy
// "resolves", so a download that succeeds cannot have gone around the proxy.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "net/vx_curl_downloader.h"
#include "platform/http_session.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/deployment.h"
#include "utility/http_downloader.h"
#include "utility/text_codec.h"

using namespace testing_support;

namespace {

struct Client {
    const char* name;
    // The body, or nullopt when the download failed.
    std::function<std::optional<std::string>(const std::string& url, const std::string& path)> download;
};

const Client kClients[] = {
    {"platform client, file",
     [](const std::string& url, const std::string& path) -> std::optional<std::string> {
         utility::CHttpDownloader downloader;
         if (!downloader.downloadToFile(utility::utf8ToWide(url), utility::utf8ToWide(path), nullptr)) return {};
         return readFile(path);
     }},
    {"platform client, memory",
     [](const std::string& url, const std::string&) -> std::optional<std::string> {
         utility::CHttpDownloader downloader;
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

class ThroughProxy : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VxCurlDownloader::globalInit(); }
    static void TearDownTestSuite() { VxCurlDownloader::globalCleanup(); }

    void SetUp() override {
        ASSERT_TRUE(server.ok());
        // The server's own set-up forces direct connections for every other test; this one needs the
        // desktop's resolver, which reads the variables below.
        resolver = std::make_unique<ScopedEnv>("GIO_USE_PROXY_RESOLVER", std::nullopt);
        deployment = std::make_unique<ScopedEnv>("NIMBARO_DEPLOYMENT", server.writeDeploymentFile());
        utility::Deployment::reload();
        server.addFile("setup.bin", bytes);
        address = "https://installer.test:" + std::to_string(server.port()) + "/setup.bin";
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
    TestServer server{R"({"cert_hosts": ["installer.test"]})"};
    const std::string bytes = patternBytes(200000);
    std::string address;
    std::unique_ptr<ScopedEnv> resolver, deployment;
    std::vector<std::unique_ptr<ScopedEnv>> proxyVariables;
};

TEST_F(ThroughProxy, BothClientsDownloadThroughTheDesktopsProxy) {
    TestProxy proxy;
    ASSERT_TRUE(proxy.ok());
    useProxy(proxy);
    ASSERT_EQ(platform::proxyForUrl(address), proxy.url())
        << "the desktop's proxy resolver is chosen once per process: run this test in a process of its own, "
           "as ctest does";

    std::string tunnel = "installer.test:" + std::to_string(server.port());
    for (const auto& client : kClients) {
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
    TestProxy proxy(true);
    ASSERT_TRUE(proxy.ok());
    useProxy(proxy);
    for (const auto& client : kClients) {
        SCOPED_TRACE(client.name);
        LogCapture log;
        EXPECT_FALSE(client.download(address, dir.file("refused.bin")).has_value());
        EXPECT_TRUE(log.contains(L"the proxy refused the download: it asks for credentials (407)")) << log.dump();
    }
    EXPECT_FALSE(proxy.connectTargets().empty());
    EXPECT_TRUE(server.requests().empty()) << "nothing got past the proxy";
}

}  // namespace
