// The real installer run without a window against bad servers and bad networks: the exit code and the
// message a script sees, and the run ending within its bound (the product's own time-outs, with its real
// eight-second wait for the installer's address). A download that succeeds reaches the installation step,
// which kills the emulator's programs: those rows hold the emulator_processes lock (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>

#include "installer_run.h"
#include "support/child_process.h"
#include "support/fault_matrix.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/md5.h"

using namespace testing_support;

namespace {

using namespace fault_matrix;

struct Row {
    const char* fault;
    Side side;
    Host host;
    const char* route;  // switches of the hit route (server.py); "$DOC" is the good document as a JSON string
    int exitCode;       // 11: not downloaded; 12: downloaded, but not a program that starts
    int boundSeconds;
};

const Row kRows[] = {
    {"malformed JSON", Side::Documents, Host::Served, R"("body": "{\"kvr9\": ")", 12, 60},
    {"10 MiB document", Side::Documents, Host::Served, R"("size": 10485760, "prefix": $DOC)", 12, 60},
    {"untrusted certificate", Side::Documents, Host::Untrusted, "", 11, 60},
    {"connection refused", Side::Documents, Host::Refused, "", 11, 60},
    {"body cut short", Side::Installer, Host::Served, R"("truncate_after": 300000)", 11, 40},
    {"6 redirects", Side::Installer, Host::Served, R"("redirect": 6)", 12, 40},
    {"wrong MD5", Side::Installer, Host::Served, "", 11, 40},
    {"untrusted certificate", Side::Installer, Host::Untrusted, "", 11, 40},
    {"connection refused", Side::Installer, Host::Refused, "", 11, 40},
    {"host does not resolve", Side::Installer, Host::Unresolved, "", 11, 60},
};

void PrintTo(const Row& row, std::ostream* out) { fault_matrix::printRow(row, out); }

class SilentFaultMatrix : public testing::TestWithParam<Row> {};

TEST_P(SilentFaultMatrix, ExitsWithItsCodeWithinItsBound) {
    const Row& row = GetParam();
    TestServer server;
    TestServer stranger;  // its CA is never trusted
    ASSERT_TRUE(server.ok() && stranger.ok());
    BuildTreeHome home;
    // Not a program: the installation step cannot start it.
    const std::string installer = patternBytes(1536 * 1024);
    server.addFile("setup.bin", installer);
    server.addFile(kDefaultFile, installer);
    stranger.addFile("setup.bin", installer);

    auto hostOf = [&](Host host) {
        switch (host) {
            case Host::Untrusted: return stranger.baseUrl();
            case Host::Refused: return "https://127.0.0.1:" + std::to_string(closedLocalPort());
            case Host::Unresolved: return "https://nowhere.invalid:" + std::to_string(server.port());
            default: return server.baseUrl();
        }
    };
    std::string documentsHost = hostOf(row.side == Side::Documents ? row.host : Host::Served);
    std::string installerUrl = hostOf(row.side == Side::Installer ? row.host : Host::Served) + "/setup.bin";
    std::string md5 =
        std::string(row.fault) == "wrong MD5" ? "0123456789abcdef0123456789abcdef" : utility::md5Hex(installer);
    std::string document = R"({"kvr9": {"url": ")" + installerUrl + R"(", "md5": ")" + md5 + R"("}})";
    std::string switches = row.route;
    if (size_t at = switches.find("$DOC"); at != std::string::npos) switches.replace(at, 4, jsonQuoted(document));
    std::string good = R"({"json": )" + document + "}";
    if (row.side == Side::Documents && !switches.empty())
        ASSERT_TRUE(server.setRoute(kVariantPath, "{" + switches + "}"));
    else
        ASSERT_TRUE(server.setRoute(kVariantPath, good));
    if (row.side == Side::Installer && !switches.empty()) {
        ASSERT_TRUE(server.setRoute("/setup.bin", "{" + switches + R"(, "file": "setup.bin"})"));
    }

    auto env = home.env(server.writeDeploymentFile(documentsHost, {server.caFile()}));
    env["RES_OPTIONS"] = "timeout:1 attempts:1";  // a name under .invalid fails at once without a name server
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    auto started = std::chrono::steady_clock::now();
    auto result = runProgram({exe, "silent=1"}, env, uint32_t(row.boundSeconds) * 1000, home.path());
    ASSERT_TRUE(result.has_value()) << "the run did not end within " << row.boundSeconds << " s\n" << home.log();
    EXPECT_EQ(*result, row.exitCode) << readFile(home.path() + "/stderr.txt") << home.log();
    EXPECT_LE(std::chrono::steady_clock::now() - started, std::chrono::seconds(row.boundSeconds));
    std::string folder = home.path() + "/Nimbaro/Nimbaro9/";
    if (row.exitCode == 11) {
        EXPECT_NE(readFile(home.path() + "/stderr.txt").find("download failed"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder + "Nimbaro")) << "no installer left to run";
    } else {
        EXPECT_TRUE(readFile(folder + "Nimbaro") == installer) << "the whole installer arrived";
    }
}

bool reachesInstallation(const Row& row) { return row.exitCode == 12; }
INSTANTIATE_TEST_SUITE_P(Installing, SilentFaultMatrix, testing::ValuesIn(rowsWhere(kRows, reachesInstallation, true)),
                         fault_matrix::rowName<Row>);
INSTANTIATE_TEST_SUITE_P(Failing, SilentFaultMatrix, testing::ValuesIn(rowsWhere(kRows, reachesInstallation, false)),
                         fault_matrix::rowName<Row>);

}  // namespace
