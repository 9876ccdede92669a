// What arrives from the network, checked on the installer as a user runs it (silent runs against the local
// server, with a plain-http server beside it for the legs that must never be taken).
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "desktop/ico_fixture.h"
#include "installer_run.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/md5.h"

using namespace testing_support;

namespace {

#if defined(NIMBARO_INSTRUMENTED_BUILD)
// Shadow memory and quarantine multiply an instrumented program's resident memory; a decoded icon would
// still be a gigabyte above it.
constexpr long kPeakRssBoundKiB = 600 * 1024;
#else
constexpr long kPeakRssBoundKiB = 200 * 1024;
#endif

struct Servers {
    TestServer secure;
    TestServer plain{R"({"plain": true})"};
    Servers() {
        secure.addFile("emulator-setup", readFile(NIMBARO_FAKE_EMULATOR));
        plain.addFile("emulator-setup", readFile(NIMBARO_FAKE_EMULATOR));
        for (TestServer* s : {&secure, &plain}) {
            s->addFile("game.apk", "APK BYTES");
            s->addFile("game.ico", icoBytes({{32, 32, 0xFF2080C0, false}}));
        }
    }
    void variant(const std::string& installer) const {
        secure.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {"url": )" + jsonQuoted(installer) + "}}}");
    }
    void package(const std::string& apk, const std::string& extra = "") const {
        secure.setRoute("/player_files/openidconfig/12345.data",
                        R"({"json": {"result": [{"app_download_url": )" + jsonQuoted(apk) + extra +
                            R"(, "app_package_name": "com.example.game", "gamename": "Game"}]}})");
    }
};

struct SilentRun {
    std::unique_ptr<BuildTreeHome> home = std::make_unique<BuildTreeHome>();  // kept for the checks
    int exitCode = -1;
    std::string log;
    std::string console;  // the console tool's arguments, one JSON line per run
    std::string folder;
    long peakRssKiB = 0;
};

SilentRun silentRun(const Servers& servers, const std::string& fileName = "nimbaro9_en_12345_x") {
    SilentRun run;
    BuildTreeHome& home = *run.home;
    std::string exe = copyInstaller(home.path(), fileName);
    ChildProcess child({exe, "silent=1"}, home.env(servers.secure.writeDeploymentFile()), home.path());
    run.exitCode = child.wait(120000).value_or(-1);
    run.peakRssKiB = child.peakRssKiB();
    run.log = home.log();
    run.folder = home.path() + "/Nimbaro/Nimbaro9/";
    run.console = readFile(run.folder + "qxconsole.args.jsonl");
    return run;
}

bool installedGame(const SilentRun& run) { return run.console.find("Game.apk") != std::string::npos; }

// A transfer that starts on https never ends on plain http, whichever download it is.
TEST(NetworkTrust, SilentRunNeverFollowsARedirectFromHttpsToHttp) {
    struct Case {
        const char* name;
        int exitCode;
        bool game;  // the game package reaches the console tool
    } cases[] = {
        {"variant document", 11, false},
        {"open-id document", 0, false},
        {"installer", 11, false},
        {"game package", 0, false},
        {"icon", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Servers s;
        ASSERT_TRUE(s.secure.ok() && s.plain.ok());
        std::string name = c.name;
        s.variant(s.secure.url("/emulator-setup"));
        s.package(s.secure.url("/game.apk"),
                  name == "icon" ? R"(, "app_icon": )" + jsonQuoted(s.secure.url("/hop")) : "");
        if (name == "variant document") {
            s.secure.setRoute("/player_files/en/tavrel", R"({"location": )" + jsonQuoted(s.plain.url("/tavrel")) + "}");
            s.plain.setRoute("/tavrel", R"({"json": {"kvr9": {"url": )" + jsonQuoted(s.plain.url("/emulator-setup")) +
                                            R"(, "md5": ")" + utility::md5Hex(readFile(NIMBARO_FAKE_EMULATOR)) +
                                            "\"}}}");
        } else if (name == "open-id document") {
            s.secure.setRoute("/player_files/openidconfig/12345.data",
                              R"({"location": )" + jsonQuoted(s.plain.url("/openid")) + "}");
            s.plain.setRoute("/openid", R"({"json": {"result": [{"app_download_url": )" +
                                            jsonQuoted(s.plain.url("/game.apk")) +
                                            R"(, "app_package_name": "com.example.game", "gamename": "Game"}]}})");
        } else if (name == "installer") {
            s.secure.setRoute("/emulator-setup", R"({"location": )" + jsonQuoted(s.plain.url("/emulator-setup")) + "}");
        } else if (name == "game package") {
            s.secure.setRoute("/game.apk", R"({"location": )" + jsonQuoted(s.plain.url("/game.apk")) + "}");
        } else {
            s.secure.setRoute("/hop", R"({"location": )" + jsonQuoted(s.plain.url("/game.ico")) + "}");
        }
        SilentRun run = silentRun(s);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.log;
        EXPECT_TRUE(s.plain.requests().empty()) << "the plain-http leg was taken";
        EXPECT_NE(run.log.find("redirect from https to http refused: http://127.0.0.1:"), std::string::npos) << run.log;
        EXPECT_EQ(installedGame(run), c.game) << run.console;
        EXPECT_FALSE(std::filesystem::exists(run.folder + "com.example.game.ico"));
    }
}

// Nothing vouches for a game package fetched over plain http unless the document gives its hash.
TEST(NetworkTrust, SilentRunInstallsAPlainHttpGamePackageOnlyWithItsHash) {
    const std::string md5 = utility::md5Hex("APK BYTES");
    struct Case {
        const char* name;
        std::string extra;
        bool game;
        const char* logLine;
    } cases[] = {
        {"no hash", "", false, "game package refused: plain http address and the document gives no sha256 or md5"},
        {"its md5", R"(, "md5": ")" + md5 + "\"", true, ""},
        {"a wrong md5", R"(, "md5": "00000000000000000000000000000000")", false, "game package md5 mismatch: refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Servers s;
        ASSERT_TRUE(s.secure.ok() && s.plain.ok());
        s.variant(s.secure.url("/emulator-setup"));
        s.package(s.plain.url("/game.apk"), c.extra);
        SilentRun run = silentRun(s);
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(installedGame(run), c.game) << run.console;
        EXPECT_EQ(std::filesystem::exists(run.folder + "Game.apk"), c.game);
        EXPECT_NE(run.log.find(c.logLine), std::string::npos) << run.log;
    }
}

// A "|" in the file name's package would add keys to the emulator's "key=value|..." argument.
TEST(NetworkTrust, SilentRunRefusesASeparatorInTheFileNamesPackage) {
    Servers s;
    ASSERT_TRUE(s.secure.ok());
    s.variant(s.secure.url("/emulator-setup"));
    SilentRun run = silentRun(s, "nimbaro9_en_com.abc|runapp=zzz|x=y_12345_x");
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("package name from the file name refused"), std::string::npos) << run.log;
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(run.folder + "qxplayer.args.jsonl"); }));
    std::string player = readFile(run.folder + "qxplayer.args.jsonl");
    EXPECT_EQ(player.find("runapp"), std::string::npos) << player;
    EXPECT_EQ(player.find("com.abc"), std::string::npos) << player;
}

// A packed answer is stored as sent, never unpacked without bound: the installer's hash then refuses it.
TEST(NetworkTrust, AGzipEncodedInstallerIsStoredAsSentAndRefused) {
    Servers s;
    ASSERT_TRUE(s.secure.ok());
    TempDir work;
    std::string emulator = readFile(NIMBARO_FAKE_EMULATOR);
    writeFile(work.file("emulator"), emulator);
    ASSERT_EQ(runProgram({"/bin/sh", "-c", "gzip -9 -c \"$0\" > \"$0.gz\"", work.file("emulator")}), 0);
    s.secure.addFile("packed-setup", readFile(work.file("emulator.gz")));
    s.secure.setRoute("/packed-setup", R"({"headers": {"Content-Encoding": "gzip"}})");
    s.secure.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {"url": )" +
                                                     jsonQuoted(s.secure.url("/packed-setup")) + R"(, "md5": ")" +
                                                     utility::md5Hex(emulator) + "\"}}}");
    SilentRun run = silentRun(s);
    EXPECT_EQ(run.exitCode, 11) << run.log;
    EXPECT_NE(run.log.find("installer md5 mismatch"), std::string::npos) << run.log;
    EXPECT_FALSE(std::filesystem::exists(run.folder + "Nimbaro"));
    for (const auto& r : s.secure.requests()) {
        if (r.path != "/packed-setup") continue;
        EXPECT_EQ(r.header("Accept-Encoding"), "identity");
    }
}

// The installer is hashed under its partial name: killed during the check of a large file, it leaves nothing
// unchecked under the name that is run.
TEST(NetworkTrust, KilledDuringTheHashCheckLeavesNoInstallerUnderItsName) {
    Servers s;
    ASSERT_TRUE(s.secure.ok());
    s.secure.setRoute("/large-setup", R"({"size": 268435456, "fill": "0123456789abcdef"})");
    s.secure.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {"url": )" +
                                                     jsonQuoted(s.secure.url("/large-setup")) +
                                                     R"(, "md5": "00000000000000000000000000000000"}}})");
    BuildTreeHome home;
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    std::string installer = home.path() + "/Nimbaro/Nimbaro9/Nimbaro";
    ChildProcess run({exe, "silent=1"}, home.env(s.secure.writeDeploymentFile()), home.path());
    // The transfer is over and the check begins: this is logged before the file is hashed.
    ASSERT_TRUE(waitUntil([&] { return home.log().find("download file success") != std::string::npos; }, 120000))
        << home.log();
    run.signal(SIGKILL);
    run.wait(10000);
    EXPECT_FALSE(std::filesystem::exists(installer)) << "an unchecked installer lies under its name";
}

// A full disk fails the download at once and says so: no retry, no second client, no spare mirror.
TEST(NetworkTrust, AFullDiskFailsTheDownloadAtOnceSayingSo) {
    ASSERT_EQ(::geteuid(), 0u) << "this test mounts a small disk in a mount namespace: run it as root (CI does)";
    Servers s;
    ASSERT_TRUE(s.secure.ok());
    s.secure.addFile("big-setup", patternBytes(4 * 1024 * 1024));
    s.secure.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {"url": )" +
                                                     jsonQuoted(s.secure.url("/big-setup")) + R"(, "url_spare": )" +
                                                     jsonQuoted(s.secure.url("/big-setup")) + "}}}");
    BuildTreeHome home;
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    std::string folder = home.path() + "/Nimbaro/Nimbaro9";
    std::filesystem::create_directories(folder);
    std::string script =
        "set -e; mount -t tmpfs -o size=1m,mode=0755 tmpfs '" + folder + "'; exec '" + exe + "' silent=1";
    auto result = runProgram({"/usr/bin/unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c", script},
                             home.env(s.secure.writeDeploymentFile()), 120000, home.path());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 11) << home.log();
    EXPECT_NE(readFile(home.path() + "/stderr.txt").find("not enough disk space"), std::string::npos)
        << readFile(home.path() + "/stderr.txt");
    EXPECT_NE(home.log().find("not enough disk space: download stopped without retrying"), std::string::npos)
        << home.log();
    size_t gets = 0;
    for (const auto& r : s.secure.requests()) gets += r.path == "/big-setup";
    EXPECT_EQ(gets, 1u) << "retried on a full disk";
}

// An icon from the network that declares 16000 x 16000 pixels is refused from its head: the installer never
// holds its gigabyte of pixels, and the game still installs, under the generic icon.
TEST(NetworkTrust, AHugeDeclaredIconIsRefusedBeforeItIsDecoded) {
    Servers s;
    ASSERT_TRUE(s.secure.ok());
    s.secure.addFile("huge.ico", hugePng(16000, 16000));
    s.variant(s.secure.url("/emulator-setup"));
    s.package(s.secure.url("/game.apk"), R"(, "app_icon": )" + jsonQuoted(s.secure.url("/huge.ico")));
    SilentRun run = silentRun(s);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(installedGame(run)) << run.console;
    EXPECT_NE(run.log.find("icon skipped, generic icon used"), std::string::npos) << run.log;
    EXPECT_GT(run.peakRssKiB, 0);
    EXPECT_LT(run.peakRssKiB, kPeakRssBoundKiB) << "KiB at the installer's peak";
}

// A variant document that arrives long after the download from the default address began still binds the
// installer that runs to its hash: with a wrong one, nothing runs.
TEST(NetworkTrust, AVariantDocumentTwentySecondsLateStillChecksTheInstaller) {
    Servers s;
    ASSERT_TRUE(s.secure.ok());
    const std::string defaultAddress = s.secure.url("/download/package/Nimbaro9.0.exe");
    s.secure.setRoute("/download/package/Nimbaro9.0.exe", R"({"file": "emulator-setup"})");
    s.secure.setRoute("/player_files/en/tavrel", R"({"delay": 20, "json": {"kvr9": {"url": )" +
                                                     jsonQuoted(defaultAddress) +
                                                     R"(, "md5": "00000000000000000000000000000000"}}})");
    SilentRun run = silentRun(s);
    EXPECT_EQ(run.exitCode, 12) << run.log;
    EXPECT_NE(run.log.find("its hashes are checked before the installer runs"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("installer not run: its MD5 does not match"), std::string::npos) << run.log;
    EXPECT_FALSE(std::filesystem::exists(run.folder + "qxplayer")) << "the installer ran";
    size_t gets = 0;
    for (const auto& r : s.secure.requests()) gets += r.path == "/download/package/Nimbaro9.0.exe";
    EXPECT_GE(gets, 1u) << "the download did not start from the default address before the document came";
}

}  // namespace
