// Names that arrive from the network (games, packages, shortcuts, file names in addresses) against the
// file system: a whole silent run with a campaign full of them may write only where an installation
// writes, and may hand no program an argument the names smuggled in.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "installer_run.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"

using namespace testing_support;

namespace {

// A JSON string literal of arbitrary bytes (UTF-8 passes through; controls, NUL included, are escaped).
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Every regular file under `root` with its size and modification time, to see what a run created or changed.
std::map<std::string, std::string> fileTree(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) && !it->is_symlink(ec)) continue;
        std::string stamp = std::to_string(it->is_regular_file(ec) ? it->file_size(ec) : 0) + "@" +
                            std::to_string(it->last_write_time(ec).time_since_epoch().count());
        files[it->path().string()] = stamp;
    }
    return files;
}

bool under(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path.find('/', folder.size()) == std::string::npos;  // directly inside: no sub-folder escape
}

TEST(InstallerRun, SilentRunWithHostileNamesWritesOnlyWhereAnInstallationWrites) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    server.addFile("emulator-setup", readFile(NIMBARO_FAKE_EMULATOR));
    server.addFile("game.apk", "APK BYTES");
    server.addFile("game.ico", "not an icon");

    const std::string folder = home.path() + "/Nimbaro/Nimbaro9/";
    struct Hostile {
        std::string game, package;
    } hostile[] = {
        {"../../../escaped", "../../escaped"},
        {home.path() + "/absolute", home.path() + "/absolute-package"},
        {std::string("nul\0byte", 8), std::string("com.nul\0byte", 12)},
        {"new\nline", "com.new\nline"},
        {std::string(4096, 'G'), std::string(4096, 'p')},
        {std::string(300, '\xE6') /* invalid UTF-8 */, "com." + std::string(100, '\x80')},
        {".", ".."},
        {"..", "."},
        {"x\" --index 5 --filename \"/etc/passwd", "a b --fileobb /etc/shadow"},
        {"x\" --index 5 \"y", "p\" --fileobb \"q"},  // valid file names that would add arguments
        {"-rf", "--help"},
        {[] {
             std::string wide;  // 150 characters, 450 bytes: too long for one file name
             for (int i = 0; i < 150; ++i) wide += "\xE4\xB8\xAD";
             return wide;
         }(),
         "com.wide"},
        {"CON", "NUL"},
        {"Good Game", "com.example.good"},  // the one ordinary record still installs
    };
    std::string results;
    for (const auto& h : hostile) {
        if (!results.empty()) results += ",";
        // File names inside the addresses must not matter either: the files are named by the installer.
        results += R"({"app_download_url": )" + jsonString(server.url("/game.apk?f=../../../escaped.apk")) +
                   R"(, "app_obb": )" + jsonString(server.url("/game.apk?f=%2Fetc%2Fpasswd")) +
                   R"(, "app_icon": )" + jsonString(server.url("/game.ico?f=../../.bashrc")) +
                   R"(, "app_package_name": )" + jsonString(h.package) + R"(, "gamename": )" + jsonString(h.game) +
                   R"(, "resolution": "1280x720 --index 9"})";
    }
    server.setRoute("/player_files/en/tavrel",
                    R"({"json": {"kvr9": {"ver": "9.0.1", "url": ")" + server.url("/emulator-setup") + R"("}}})");
    // Served as a file: the document carries bytes that are not UTF-8.
    server.addFile("campaign.json", R"({"title": "line\n[setting]\nuseroot=1", "shortcutname": "../../../.profile",
                                       "shortcuturl": ")" + server.url("/game.ico") + R"(", "result": [)" + results + "]}");
    server.setRoute("/player_files/openidconfig/12345.data", R"({"file": "campaign.json"})");

    // What a user already has must stay as it is.
    writeFile(home.path() + "/.profile", "PROFILE");
    writeFile(home.path() + "/escaped.apk", "MINE");
    auto treeBefore = fileTree(home.path());

    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    auto result = runProgram({exe, "silent=1"}, home.env(server.writeDeploymentFile()), 120000, home.path());
    ASSERT_TRUE(result.has_value()) << "the silent run did not end";
    EXPECT_EQ(*result, 0) << readFile(home.path() + "/stderr.txt") << home.log();

    // Where an installation writes: the install folder and its data folder, the launchers, the icon
    // theme, the log, the registry the emulator's installer keeps, and the run's own output files.
    const std::string share = home.path() + "/.local/share/";
    auto allowed = [&](const std::string& path) {
        if (path.rfind(folder, 0) == 0) return under(path, folder) || under(path, folder + "data/");
        if (path.rfind(share + "icons/hicolor/", 0) == 0) return path.find("/..") == std::string::npos;
        return under(path, share + "applications/") || under(path, home.path() + "/Desktop/") ||
               under(path, home.path() + "/.local/state/downloader/") ||
               under(path, home.path() + "/.config/registry/") || under(path, home.path() + "/run/") ||
               path == home.path() + "/stderr.txt" ||
               path == home.path() + "/stdout.txt" || path == exe;
    };
    for (const auto& [path, stamp] : fileTree(home.path())) {
        auto old = treeBefore.find(path);
        if (old != treeBefore.end() && old->second == stamp) continue;
        EXPECT_TRUE(allowed(path)) << "written outside the installation's places: " << path;
        EXPECT_EQ(old, treeBefore.end()) << "a file that was there before changed: " << path;
    }
    EXPECT_EQ(readFile(home.path() + "/.profile"), "PROFILE");
    EXPECT_EQ(readFile(home.path() + "/escaped.apk"), "MINE");

    // Every file the console tool was given lies in the install folder, and no name added an argument.
    std::istringstream calls(readFile(folder + "qxconsole.args.jsonl"));
    std::string line;
    int installs = 0;
    while (std::getline(calls, line)) {
        rapidjson::Document args;
        args.Parse(line.c_str());
        ASSERT_TRUE(args.IsArray()) << line;
        if (std::string(args[0].GetString()) == "modify") {
            EXPECT_EQ(args.Size(), 5u) << line;
            continue;
        }
        ++installs;
        ASSERT_GE(args.Size(), 7u) << line;
        EXPECT_STREQ(args[3].GetString(), "--filename") << line;
        EXPECT_TRUE(under(args[4].GetString(), folder)) << line;
        for (rapidjson::SizeType i = 5; i + 2 < args.Size(); i += 2) {
            std::string option = args[i].GetString();
            EXPECT_TRUE(option == "--packagename" || option == "--fileobb") << line;
            if (option == "--fileobb") {
                EXPECT_TRUE(under(args[i + 1].GetString(), folder)) << line;
            }
        }
        EXPECT_EQ(std::string(args[args.Size() - 2].GetString()) + args[args.Size() - 1].GetString(), "--wait--hide")
            << line;
    }
    EXPECT_GE(installs, 1) << "the ordinary game was not installed\n" << home.log();
    EXPECT_EQ(readFile(folder + "Good Game.apk"), "APK BYTES");
}

}  // namespace
