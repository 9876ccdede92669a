// The installer as a user runs it: a copy of the binary under a tagged name, against the local server.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "desktop/ico_fixture.h"
#include "installer_run.h"
#include "model_net/duration_label.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/ini_file.h"
#include "utility/text_codec.h"

using namespace testing_support;

namespace {

// The tagged file name is parsed into the campaign's fields, the start is reported exactly once,
// and a second start exits at once without a report of its own.
TEST(InstallerRun, TaggedNameIsReadAndStartIsReportedOnceAndSecondStartDefers) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    auto env = home.env(server.writeDeploymentFile());
    // Removing LANGUAGE, LC_ALL and LC_MESSAGES leaves LANG as the only locale setting, so the
    // parse is checked under a Korean locale.
    env["LANG"] = "ko_KR.UTF-8";
    env["LANGUAGE"] = std::nullopt;
    env["LC_ALL"] = std::nullopt;
    env["LC_MESSAGES"] = std::nullopt;
    // The log check below shows the fields read: type nimbaro64, package com.example.game, openID
    // 5678, and the trailing g1 and g2 joined with "_" as the google id.
    std::string exe = copyInstaller(home.path(), "nimbaro64_ens_com.example.game_5678_g1_g2_x");

    // Without "silent=1" this is the windowed run, which stays up until signalled.
    ChildProcess first({exe}, env);
    // Waiting for the main window's creation makes sure the second start finds a running instance.
    ASSERT_TRUE(waitUntil([&] { return home.log().find("create main") != std::string::npos; })) << home.log();
    EXPECT_NE(home.log().find("type: nimbaro64, package:com.example.game, openID:5678 google id g1_g2"),
              std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return countEvents(server, "download_run") == 1; }));
    for (const auto& e : eventsOf(server)) {
        if (e.name != "download_run") continue;
        // The event label carries the openID taken from the file name.
        EXPECT_EQ(e.label, "5678");
        // rfind from position 0 is a prefix test: the query must begin with measurement_id=G-.
        EXPECT_EQ(e.query.rfind("measurement_id=G-", 0), 0u) << e.query;
        EXPECT_NE(e.query.find("&api_secret="), std::string::npos) << e.query;
    }

    auto before = std::chrono::steady_clock::now();
    ChildProcess second({exe}, env);
    // The second start returns 0 within 10 s, and the next line requires under 2 s.
    EXPECT_EQ(second.wait(10000), std::optional<int>(0));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    // The first instance logs the window IPC message that arrives after the second start.
    EXPECT_TRUE(waitUntil([&] { return home.log().find("onHandleWindowIPC, msg = 11123") != std::string::npos; }));

    // A windowed run ends with 0 on SIGTERM.
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(10000), std::optional<int>(0));
    // Counted once both processes have ended, so a late report from either would show.
    EXPECT_EQ(countEvents(server, "download_run"), 1u) << "the second start reports nothing";
}

// A full silent run: emulator installed with the campaign's arguments, game and icons placed,
// launchers written, the game installed and started, and its events reported.
TEST(InstallerRun, SilentRunInstallsTheEmulatorWithItsGameAndStartsIt) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    std::string emulator = readFile(NIMBARO_FAKE_EMULATOR);
    server.addFile("emulator-setup", emulator);
    server.addFile("game.apk", "APK BYTES");
    // Each image size in an .ico becomes its own size folder in the icon theme checked below,
    // 32x32 and 64x64 for the game and 48x48 for the shortcut.
    server.addFile("game.ico", icoBytes({{32, 32, 0xFF2080C0, false}, {64, 64, 0xFF2080C0, true}}));
    server.addFile("shortcut.ico", icoBytes({{48, 48, 0xFFC08020, false}}));
    server.setRoute("/player_files/en/tavrel",
                    R"({"json": {"kvr9": {"ver": "9.0.1", "url": ")" + server.url("/emulator-setup") + R"("}}})");
    // The campaign's title goes to data.ini, shortcutname names the desktop launcher, and each
    // result entry is one game with its download, package name and icon.
    server.setRoute("/player_files/openidconfig/12345.data", R"({"json": {
        "title": "Nimbaro Campaign",
        "shortcutname": "Nimbaro Games", "shortcuturl": ")" + server.url("/shortcut.ico") +
                                                                 R"(",
        "result": [{"app_download_url": ")" + server.url("/game.apk") +
                                                                 R"(", "app_package_name": "com.example.game",
                    "gamename": "Game", "app_icon": ")" + server.url("/game.ico") +
                                                                 R"("}]}})");

    // The openID 12345 and the language en of this name reappear in the installer's arguments
    // below.
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    // The run's duration bounds the time the download_Success label may carry.
    auto before = std::chrono::steady_clock::now();
    auto result = runProgram({exe, "silent=1"}, home.env(server.writeDeploymentFile()), 120000, home.path());
    auto runMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    ASSERT_TRUE(result.has_value()) << "the silent run did not end";
    EXPECT_EQ(*result, 0) << readFile(home.path() + "/stderr.txt") << home.log();

    std::string folder = home.path() + "/Nimbaro/Nimbaro9/";
    // The fake emulator installer records its arguments as one JSON array per line.
    EXPECT_EQ(readFile(folder + "installer.args.jsonl"),
              "[\"-silence\", \"-downloader\", \"-openid=12345\", \"-language=en\", \"-path=" + folder + "\"]\n");
    utility::IniFile ini;
    ini.load(utility::utf8ToWide(folder + "data/data.ini"));
    EXPECT_EQ(ini.value(L"setting", L"title"), L"Nimbaro Campaign");
    EXPECT_TRUE(std::filesystem::exists(home.path() + "/Desktop/Nimbaro Games.desktop"));
    EXPECT_TRUE(std::filesystem::exists(home.path() + "/Desktop/Game.desktop"));
    // The same launchers in the menu, with the campaign's icons in the theme.
    std::string menu = home.path() + "/.local/share/applications/";
    std::string theme = home.path() + "/.local/share/icons/hicolor/";
    EXPECT_NE(readFile(menu + "nimbaro-player-Nimbaro9.desktop").find("Icon=nimbaro-player-Nimbaro9\n"),
              std::string::npos);
    EXPECT_NE(readFile(menu + "nimbaro-game-com.example.game.desktop").find("Icon=nimbaro-game-com.example.game\n"),
              std::string::npos);
    for (const char* icon : {"48x48/apps/nimbaro-player-Nimbaro9.png", "32x32/apps/nimbaro-game-com.example.game.png",
                             "64x64/apps/nimbaro-game-com.example.game.png"})
        EXPECT_GT(pngFacts(theme + icon).width, 0) << icon;
    // All four launchers are checked by desktop-file-validate when it is installed; without it the
    // loop ends at once.
    for (const std::string& entry :
         {home.path() + "/Desktop/Nimbaro Games.desktop", home.path() + "/Desktop/Game.desktop",
          menu + "nimbaro-player-Nimbaro9.desktop", menu + "nimbaro-game-com.example.game.desktop"}) {
        if (!std::filesystem::exists("/usr/bin/desktop-file-validate")) break;
        std::string out = home.path() + "/validate.txt";
        // Going through sh puts both output streams in one file, so an empty file means no
        // warnings either.
        EXPECT_EQ(runProgram({"/bin/sh", "-c", "desktop-file-validate \"$0\" > \"$1\" 2>&1", entry, out}), 0) << entry;
        EXPECT_EQ(readFile(out), "") << entry;
    }
    // The game is saved under its gamename plus ".apk".
    EXPECT_EQ(readFile(folder + "Game.apk"), "APK BYTES");
    std::string console = readFile(folder + "qxconsole.args.jsonl");
    // The fake console records the install of the saved apk into emulator index 0, waited for and
    // hidden.
    EXPECT_EQ(console, "[\"installapk\", \"--index\", \"0\", \"--filename\", \"" + folder +
                           "Game.apk\", \"--wait\", \"--hide\"]\n");
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(folder + "qxplayer.args.jsonl"); }));
    // The fake player records that it was started with the game's package.
    EXPECT_EQ(readFile(folder + "qxplayer.args.jsonl"), "[\"package=com.example.game\"]\n");

    ASSERT_TRUE(waitUntil([&] { return countEvents(server, "download_installComplete") == 1; }));
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& e : eventsOf(server)) seen.emplace_back(e.name, e.label);
    auto has = [&](const std::string& name, const std::string& label) {
        return std::find(seen.begin(), seen.end(), std::make_pair(name, label)) != seen.end();
    };
    EXPECT_TRUE(has("download_run", "12345"));
    auto success = std::find_if(seen.begin(), seen.end(), [](const auto& e) { return e.first == "download_Success"; });
    ASSERT_NE(success, seen.end());
    // The label must carry the openID and a duration between 0 and runMs.
    EXPECT_TRUE(model_test::isDurationLabel(success->second, "12345", 0, runMs.count()));
    EXPECT_TRUE(has("download_installComplete", "12345"));
    EXPECT_NE(readFile(home.path() + "/stderr.txt").find("emulator started"), std::string::npos);
}

// The variant document points at /gone, which is never served, so the download fails, giving exit
// code 11 and "download failed" on standard error.
TEST(InstallerRun, SilentRunReportsAFailedDownloadByItsExitCode) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    server.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {"url": ")" + server.url("/gone") + R"("}}})");
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    auto result = runProgram({exe, "silent=1"}, home.env(server.writeDeploymentFile()), 120000, home.path());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 11);
    EXPECT_NE(readFile(home.path() + "/stderr.txt").find("download failed"), std::string::npos);
}

}  // namespace
