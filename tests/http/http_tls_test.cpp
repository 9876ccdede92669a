// TLS refusals of the platform client. Each case runs in a fresh process (a death-test child), because
// a TLS session trusted once may be resumed without a new certificate check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "net/http_downloader.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"

using namespace testing_support;

namespace {

enum class Trust { None, CaFile };

// The child's exit code.
enum Outcome : int {
    kDownloaded = 0,
    // Both downloads failed while sending, with a TLS error: the handshake refused the server.
    kRefusedByTls = 1,
    kSetUpFailed = 2,
    kClientsDisagree = 3,
    // Failed, but not in the TLS handshake (no connection, a bad answer ...).
    kFailedElsewhere = 4,
};

bool isTlsRefusal(const std::wstring& line) {
    return line.find(L"http error stage 6 ") == 0 && line.find(L"g-tls-error-quark") != std::wstring::npos;
}

// A memory and a file download of one document; the captured log goes to standard error for the failure
// message.
int downloadOnce(const char* config, Trust trust) {
    IsolatedHome home;
    TestServer server(config);
    if (!server.ok()) return kSetUpFailed;
    server.addFile("doc.txt", "secret");
    TempDir dir;
    writeFile(dir.file("plain.ini"), "[hosts]\n");
    ScopedEnv env("NIMBARO_DEPLOYMENT", trust == Trust::CaFile ? server.writeDeploymentFile() : dir.file("plain.ini"));
    utility::Deployment::reload();
    LogCapture log;
    net::CHttpDownloader downloader;
    std::string response;
    bool memory = downloader.downloadToMemory(response, utility::utf8ToWide(server.url("/doc.txt")));
    bool file = downloader.downloadToFile(utility::utf8ToWide(server.url("/doc.txt")),
                                          utility::utf8ToWide(dir.file("doc.txt")), nullptr);
    std::fputs(log.dump().c_str(), stderr);
    if (memory != file) return kClientsDisagree;
    if (memory) return response == "secret" ? kDownloaded : kFailedElsewhere;
    int refusals = 0;
    for (const std::wstring& line : log.lines()) {
        if (line.find(L"http error stage") != 0) continue;
        if (!isTlsRefusal(line)) return kFailedElsewhere;
        ++refusals;
    }
    return refusals == 2 ? kRefusedByTls : kFailedElsewhere;
}

class PlatformTls : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PlatformTls, UnknownCaIsRefused) {
    EXPECT_EXIT(std::exit(downloadOnce("{}", Trust::None)), ::testing::ExitedWithCode(kRefusedByTls), "");
}

TEST_F(PlatformTls, CaFileMakesTheServerTrusted) {
    EXPECT_EXIT(std::exit(downloadOnce("{}", Trust::CaFile)), ::testing::ExitedWithCode(kDownloaded), "");
}

TEST_F(PlatformTls, CertificateForAnotherHostIsRefusedEvenWithItsCa) {
    EXPECT_EXIT(std::exit(downloadOnce(R"({"cert_hosts": ["wrong.example"]})", Trust::CaFile)),
                ::testing::ExitedWithCode(kRefusedByTls), "");
}

}  // namespace
