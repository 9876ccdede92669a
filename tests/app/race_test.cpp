// Starts that race each other and runs that die hard: twenty starts at once leave one installer, and a
// download killed with SIGKILL leaves nothing that could run half-written.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include "installer_run.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/md5.h"

using namespace testing_support;

namespace {

constexpr int kStarts = 20;

// Starts `kStarts` copies at once and waits until all but one have ended (generous deadline). Returns the
// exit codes of those that ended and leaves the survivors running in `children`.
std::vector<int> startTogether(std::vector<std::unique_ptr<ChildProcess>>& children, const std::vector<std::string>& argv,
                               const std::map<std::string, std::optional<std::string>>& env) {
    for (int i = 0; i < kStarts; ++i) children.push_back(std::make_unique<ChildProcess>(argv, env));
    std::vector<int> codes;
    std::vector<bool> ended(children.size(), false);
    waitUntil(
        [&] {
            for (size_t i = 0; i < children.size(); ++i) {
                if (ended[i]) continue;
                if (auto code = children[i]->wait(0)) {
                    ended[i] = true;
                    codes.push_back(*code);
                }
            }
            return codes.size() >= children.size() - 1;
        },
        60000);
    std::vector<std::unique_ptr<ChildProcess>> survivors;
    for (size_t i = 0; i < children.size(); ++i)
        if (!ended[i]) survivors.push_back(std::move(children[i]));
    children = std::move(survivors);
    return codes;
}

// Every line that starts a record has the record's header: concurrent writers never tore a record.
void expectWholeRecords(const std::string& log) {
    std::regex header(R"(^\d\d-\d\d\t\d\d:\d\d:\d\d\.\d{3}\t\d{4,}\t[^\t]*\t\(\d+\):)");
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line == "\r" || line == " start run\r") continue;  // the start record's own breaks
        EXPECT_TRUE(std::regex_search(line, header)) << "torn record: " << line;
    }
}

size_t occurrences(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(InstallerRun, TwentyWindowedStartsAtOnceLeaveOneWindow) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    std::vector<std::unique_ptr<ChildProcess>> children;
    auto codes = startTogether(children, {exe}, home.env(server.writeDeploymentFile()));

    ASSERT_EQ(codes.size(), size_t(kStarts - 1)) << "not all the other starts ended\n" << home.log();
    for (int code : codes) EXPECT_EQ(code, 0);
    ASSERT_EQ(children.size(), 1u) << "no installer is left running";
    ASSERT_TRUE(waitUntil([&] { return countEvents(server, "download_run") == 1; })) << home.log();

    children[0]->signal(SIGTERM);
    EXPECT_EQ(children[0]->wait(10000), std::optional<int>(0));
    std::string log = home.log();
    EXPECT_EQ(occurrences(log, "wnd not exist"), 1u) << log;
    EXPECT_EQ(occurrences(log, "wnd exist"), size_t(kStarts - 1)) << log;
    EXPECT_EQ(countEvents(server, "download_run"), 1u) << "only the running installer reports its start";
    expectWholeRecords(log);
}

TEST(InstallerRun, SilentRunTwentyStartsAtOnceLeaveOneInstallation) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    server.addFile("emulator-setup", readFile(NIMBARO_FAKE_EMULATOR));
    // Slow enough that the first installer is still at work when the last copy starts.
    server.setRoute("/emulator-setup", R"({"file": "emulator-setup", "rate": 2000})");
    server.setRoute("/player_files/en/tavrel",
                    R"({"json": {"kvr9": {"url": ")" + server.url("/emulator-setup") + R"("}}})");
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    std::vector<std::unique_ptr<ChildProcess>> children;
    auto codes = startTogether(children, {exe, "silent=1"}, home.env(server.writeDeploymentFile()));

    ASSERT_EQ(codes.size(), size_t(kStarts - 1)) << home.log();
    for (int code : codes) EXPECT_EQ(code, 10) << "another installer runs";
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->wait(120000), std::optional<int>(0)) << home.log();

    std::string folder = home.path() + "/Nimbaro/Nimbaro9/";
    EXPECT_EQ(occurrences(readFile(folder + "installer.args.jsonl"), "\n"), 1u) << "one installation";
    size_t installerRequests = 0;
    for (const auto& r : server.requests()) installerRequests += r.path == "/emulator-setup";
    EXPECT_EQ(installerRequests, 1u);
    expectWholeRecords(home.log());
}

// SIGKILL in the middle of the download: the installer's name never holds the half file; the next start
// finds the broken piece, downloads afresh (the server offers no ranges) and installs.
TEST(InstallerRun, SilentRunKilledDuringTheDownloadLeavesNoHalfInstallerAndTheNextStartSucceeds) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    // A runnable stand-in padded to 2 MiB, so the download takes a while at the route's rate.
    std::string setup = readFile(NIMBARO_FAKE_EMULATOR) + "\n#" + std::string(2 << 20, 'p') + "\n";
    server.addFile("emulator-setup", setup);
    server.setRoute("/emulator-setup", R"({"file": "emulator-setup", "rate": 1000000})");
    server.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {"url": ")" + server.url("/emulator-setup") +
                                                   R"(", "md5": ")" + utility::md5Hex(setup) + R"("}}})");
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    auto env = home.env(server.writeDeploymentFile());
    const std::string folder = home.path() + "/Nimbaro/Nimbaro9/";
    const std::string installer = folder + "Nimbaro";
    {
        ChildProcess first({exe, "silent=1"}, env);
        ASSERT_TRUE(waitUntil([&] {
            std::error_code ec;
            return std::filesystem::file_size(installer + ".part", ec) > 256 * 1024 && !ec;
        }, 60000)) << home.log();
        first.signal(SIGKILL);
        ASSERT_EQ(first.wait(10000), std::optional<int>(128 + SIGKILL));
    }
    EXPECT_FALSE(std::filesystem::exists(installer)) << "a half installer under its own name";
    EXPECT_FALSE(std::filesystem::exists(folder + "installer.args.jsonl")) << "a half installer was run";

    server.setRoute("/emulator-setup", R"({"file": "emulator-setup"})");
    size_t before = server.requests().size();
    auto code = runProgram({exe, "silent=1"}, env, 120000, home.path());
    ASSERT_TRUE(code.has_value()) << "the second start did not end";
    EXPECT_EQ(*code, 0) << home.log();
    EXPECT_EQ(readFile(installer), setup);
    EXPECT_TRUE(std::filesystem::exists(folder + "installer.args.jsonl"));
    auto requests = server.requests();
    for (size_t i = before; i < requests.size(); ++i) {
        if (requests[i].path == "/emulator-setup") {
            EXPECT_EQ(requests[i].header("Range"), "") << "downloaded afresh";
        }
    }
    expectWholeRecords(home.log());
}

}  // namespace
