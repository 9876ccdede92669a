/*
 * Tests the launchers written for the installed player and its games under a temporary HOME. It
 * covers the file-name check, the desktop folder lookup and the Exec quoting. It also covers the
 * desktop and menu entries that createShortcut, createPlayerLauncher and createGameLauncher write.
 * Icons that decode become PNG files in the user's icon theme. Entries the installer wrote earlier
 * are replaced, while other files of the same name are kept. When the desktop-file-validate tool
 * is installed, it checks the entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "desktop/ico_fixture.h"
#include "model/shortcut.h"
#include "platform/desktop_paths.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "utility/safe_name.h"
#include "utility/text_codec.h"

using namespace testing_support;

namespace {

TEST(SafeFileName, RefusesNamesThatCouldLeaveTheirFolder) {
    struct Case {
        std::wstring name;
        bool ok;
    } cases[] = {
        {L"Game", true},
        {L"My Game: Deluxe", true},
        {L"\x6E38\x620F", true},
        {L"com.example.game", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"../x", false},
        {L"a/b", false},
        {L"a\\b", false},
        {L"a\nb", false},
        {L"a..b", false},
        {std::wstring(201, L'x'), false},
        {std::wstring(66, L'\x6E38'), true},   // 198 bytes
        {std::wstring(67, L'\x6E38'), false},  // 201 bytes: over what one file name may hold with a suffix
    };
    // Length counts UTF-8 bytes: 66 characters of three bytes make 198 and pass, while 67 make 201
    // and fail, as do 201 ASCII letters. "a..b" is refused although it holds no separator.
    for (const auto& c : cases) EXPECT_EQ(utility::safeFileName(c.name).has_value(), c.ok) << c.name.size();
}

TEST(DesktopFolder, FollowsUserDirsOrFallsBack) {
    IsolatedHome home;
    // With no user-dirs file the folder is Desktop under HOME. A set XDG_DESKTOP_DIR has $HOME
    // expanded, and a relative value falls back to Desktop.
    EXPECT_EQ(platform::desktopFolder(), home.home() + "/Desktop");
    writeFile(home.home() + "/.config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(platform::desktopFolder(), home.home() + "/Schreibtisch");
    writeFile(home.home() + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"relative\"\n");
    EXPECT_EQ(platform::desktopFolder(), home.home() + "/Desktop");
}

TEST(Shortcut, WritesAnExecutableDesktopEntryAndTheSameMenuEntry) {
    IsolatedHome home;
    // The icon file is missing: the launchers keep the generic icon.
    helper::disk::createShortcut(L"My Game", L"/opt/n/data/My Game.ico", L"/opt/n/", L"/opt/n/qxplayer",
                                 L"package=com.example.game");
    std::string path = home.home() + "/Desktop/My Game.desktop";
    ASSERT_TRUE(std::filesystem::exists(path));
    std::string entry = readFile(path);
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/n/qxplayer\" \"package=com.example.game\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Path=/opt/n/\n"), std::string::npos);
    EXPECT_NE(entry.find("Icon=application-x-executable\n"), std::string::npos) << entry;
    auto perms = std::filesystem::status(path).permissions();
    // The desktop entry must carry the owner's execute bit; the menu copy must match it byte for
    // byte, and its id comes from the install folder's last piece, "n".
    EXPECT_EQ(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::owner_exec);
    EXPECT_EQ(readFile(home.home() + "/.local/share/applications/nimbaro-player-n.desktop"), entry);
}

TEST(Shortcut, QuotesWhatTheLauncherWouldInterpret) {
    // Inside the quoted argument, $, " and ` get a backslash and a backslash doubles. Entry-level
    // escaping then doubles every backslash again, so $ ends as \\$ and one backslash as four. %
    // becomes %%, and an empty argument adds no second word.
    EXPECT_EQ(helper::disk::desktopExecLine(L"/a b/qxplayer", L"package=$x\"y`z%1\\"),
              "\"/a b/qxplayer\" \"package=\\\\$x\\\\\"y\\\\`z%%1\\\\\\\\\"");
    EXPECT_EQ(helper::disk::desktopExecLine(L"/p/qxplayer", L""), "\"/p/qxplayer\"");
}

TEST(Shortcut, UnsafeNameWritesNothing) {
    IsolatedHome home;
    helper::disk::createShortcut(L"../../evil", L"i", L"/w", L"/t", L"");
    // A name that could leave its folder stops the call before anything is written, not even the
    // Desktop folder.
    EXPECT_FALSE(std::filesystem::exists(home.home() + "/Desktop"));
    EXPECT_FALSE(std::filesystem::exists(home.home() + "/evil.desktop"));
}

}  // namespace

namespace {

// desktop-file-validate's complaints about a file; "" when it has none (or the tool is not installed).
std::string validatorComplaints(const std::string& file, bool* ran = nullptr) {
    TempDir out;
    auto rc = runProgram({"/usr/bin/desktop-file-validate", file}, {}, 30000, out.path());
    // The existence check comes after the run, so with the tool missing the result is empty
    // whatever runProgram returned.
    if (ran) *ran = std::filesystem::exists("/usr/bin/desktop-file-validate");
    if (!std::filesystem::exists("/usr/bin/desktop-file-validate")) return {};
    std::string text = readFile(out.file("stdout.txt")) + readFile(out.file("stderr.txt"));
    // A failing exit with no text still counts as a complaint: "exit N", or "exit -1" when there
    // is no exit code.
    if (rc != std::optional<int>(0) && text.empty()) text = "exit " + std::to_string(rc.value_or(-1));
    return text;
}

std::vector<std::string> filesIn(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code form gives an empty list for a missing folder instead of throwing; sorting
    // makes the order stable.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
        std::string p = e.path().string();
        if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Launcher, MenuIdsAreStablePerProductOrGameAndSafeAsFileNames) {
    struct Case {
        std::string id, expected;
    } cases[] = {
        {helper::disk::playerMenuId(L"/home/u/Nimbaro/Nimbaro9/"), "nimbaro-player-Nimbaro9"},
        {helper::disk::playerMenuId(L"/home/u/Nimbaro/Nimbaro9"), "nimbaro-player-Nimbaro9"},
        {helper::disk::playerMenuId(L"/data/my emu/"), "nimbaro-player-my_emu"},
        {helper::disk::gameMenuId(L"com.example.game"), "nimbaro-game-com.example.game"},
        {helper::disk::gameMenuId(L"../x y"), "nimbaro-game-_x_y"},
        {helper::disk::gameMenuId(L"\x6E38\x620F"), "nimbaro-game-__"},
        {helper::disk::gameMenuId(L""), "nimbaro-game-unnamed"},
        {helper::disk::gameMenuId(std::wstring(4096, L'p')), "nimbaro-game-" + std::string(150, 'p')},
    };
    // Ids ignore a trailing slash and turn spaces and non-ASCII characters into "_". An empty name
    // becomes "unnamed", and ids stop at 150 characters, so each one works as a file name.
    for (const auto& c : cases) EXPECT_EQ(c.id, c.expected);
}

// The installation step and the game step call createShortcut alike; the icon tells which launcher it is.
TEST(Launcher, TheGameStepsCallBecomesTheGamesMenuEntryAndTheInstallationsTheEmulators) {
    IsolatedHome home;
    const std::wstring folder = L"/opt/Nimbaro/Nimbaro9/";
    // The icon under the installation's data folder makes the player entry with the Emulator
    // category; the package's icon makes a game entry named by the package.
    helper::disk::createShortcut(L"Nimbaro Games", folder + L"data/Nimbaro Games.ico", folder, folder + L"qxplayer",
                                 L"package=com.example.game");
    helper::disk::createShortcut(L"Game", folder + L"com.example.game.ico", folder, folder + L"qxplayer",
                                 L"package=com.example.game");
    std::string menu = home.home() + "/.local/share/applications/";
    std::string player = readFile(menu + "nimbaro-player-Nimbaro9.desktop");
    std::string game = readFile(menu + "nimbaro-game-com.example.game.desktop");
    EXPECT_NE(player.find("Name=Nimbaro Games\n"), std::string::npos) << player;
    EXPECT_NE(player.find("Categories=Game;Emulator;\n"), std::string::npos) << player;
    EXPECT_NE(game.find("Name=Game\n"), std::string::npos) << game;
    EXPECT_NE(game.find("Categories=Game;\n"), std::string::npos) << game;

    // A second installation replaces its entries instead of adding more.
    helper::disk::createGameLauncher(L"Game 2", L"com.example.game", L"", folder);
    // The same package rewrites its existing game entry, so the menu still holds two entries.
    EXPECT_EQ(filesIn(menu, ".desktop").size(), 2u);
    EXPECT_NE(readFile(menu + "nimbaro-game-com.example.game.desktop").find("Name=Game 2\n"), std::string::npos);
}

TEST(Launcher, EveryEntryWrittenPassesTheValidator) {
    if (!std::filesystem::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate missing";
    IsolatedHome home;
    TempDir icons;
    writeFile(icons.file("g.ico"), icoBytes({{16, 16, 0xFF2080C0, false}}));
    // Names and arguments with what the entry format and the launcher would interpret.
    helper::disk::createPlayerLauncher(L"Nimbaro \x6E38\x620F", L"", L"/opt/a b/", L"com.x$y`z\"%1\\");
    helper::disk::createGameLauncher(L"Game; \"Deluxe\" 100%", L"com.example.game",
                                     utility::utf8ToWide(icons.file("g.ico")), L"/opt/a b/");
    std::vector<std::string> written = filesIn(home.home() + "/Desktop", ".desktop");
    for (const auto& f : filesIn(home.home() + "/.local/share/applications", ".desktop")) written.push_back(f);
    // Two launchers, each with a desktop and a menu entry, make four files.
    ASSERT_EQ(written.size(), 4u);
    for (const auto& f : written) EXPECT_EQ(validatorComplaints(f), "") << f << "\n" << readFile(f);
}

TEST(Launcher, IconsGoIntoTheThemeAtTheSizesTheyCarryAndEntriesNameThem) {
    IsolatedHome home;
    TempDir icons;
    writeFile(icons.file("game.ico"), icoBytes({{16, 16, 0xFFC02010, false}, {48, 48, 0xFF10C020, true}}));
    helper::disk::createGameLauncher(L"Game", L"com.example.game", utility::utf8ToWide(icons.file("game.ico")),
                                     L"/opt/n/");

    std::string theme = home.home() + "/.local/share/icons/hicolor/";
    PngFacts small = pngFacts(theme + "16x16/apps/nimbaro-game-com.example.game.png");
    PngFacts large = pngFacts(theme + "48x48/apps/nimbaro-game-com.example.game.png");
    EXPECT_EQ(small.width, 16);
    EXPECT_EQ(small.centre, 0xFFC02010u) << std::hex << small.centre;
    EXPECT_EQ(large.width, 48);
    EXPECT_EQ(large.centre, 0xFF10C020u) << std::hex << large.centre;
    // One icon holding a 16 and a 48 pixel image yields one PNG per size, checked by width and
    // centre colour, and no other sizes.
    EXPECT_EQ(filesIn(theme, ".png").size(), 2u);
    for (const std::string& entry : {home.home() + "/Desktop/Game.desktop",
                                     home.home() + "/.local/share/applications/nimbaro-game-com.example.game.desktop"})
        EXPECT_NE(readFile(entry).find("Icon=nimbaro-game-com.example.game\n"), std::string::npos) << entry;
}

TEST(Launcher, AnIconThatIsNoImageLeavesTheGenericIconAndALogLine) {
    IsolatedHome home;
    TempDir icons;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "GAME ICON"},
        {"truncated icon", icoBytes({{32, 32, 0xFF000000, false}}).substr(0, 100)},
        {"icon directory over bitmap garbage",
         icoBytes({{16, 16, 0xFF000000, false}}).substr(0, 22) + std::string(1200, '\x7f')},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // Every case uses the same names, so the previous case's entry is ours and is replaced; a
        // fresh LogCapture keeps each case's lines apart.
        writeFile(icons.file("bad.ico"), c.bytes);
        helper::disk::createGameLauncher(L"Game", L"com.example.game", utility::utf8ToWide(icons.file("bad.ico")),
                                         L"/opt/n/");
        EXPECT_NE(readFile(home.home() + "/Desktop/Game.desktop").find("Icon=application-x-executable\n"),
                  std::string::npos)
            << c.what;
        EXPECT_TRUE(log.contains(L"icon skipped")) << c.what << log.dump();
        // No theme folder is created when the icon fails to decode.
        EXPECT_FALSE(std::filesystem::exists(home.home() + "/.local/share/icons/hicolor")) << c.what;
    }
}

}  // namespace

namespace {

// A launcher of the same name that this installer did not write stays as it is; ours is replaced.
TEST(Launcher, OnlyEntriesThisInstallerWroteAreReplaced) {
    IsolatedHome home;
    std::string desktop = home.home() + "/Desktop";
    std::filesystem::create_directories(desktop);
    std::string users = "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n";
    writeFile(desktop + "/Firefox.desktop", users);
    // An explicit false marker counts as another program's entry, just like a missing marker.
    writeFile(desktop + "/Firefox 2.desktop", users + "X-Nimbaro-Installer=false\n");
    std::filesystem::create_symlink(desktop + "/Firefox.desktop", desktop + "/Firefox 3.desktop");

    helper::disk::createShortcut(L"Firefox", L"/n/i.ico", L"/n/", L"/n/qxplayer", L"package=a");
    EXPECT_EQ(readFile(desktop + "/Firefox.desktop"), users);
    EXPECT_EQ(readFile(desktop + "/Firefox 2.desktop"), users + "X-Nimbaro-Installer=false\n");
    EXPECT_TRUE(std::filesystem::is_symlink(desktop + "/Firefox 3.desktop"));
    // The plain name and the numbers 2 and 3 are taken, so ours goes to the first free name, and
    // the symlink is left in place.
    std::string ours = readFile(desktop + "/Firefox 4.desktop");
    EXPECT_NE(ours.find("Exec=\"/n/qxplayer\" \"package=a\"\n"), std::string::npos) << ours;
    EXPECT_NE(ours.find("\nX-Nimbaro-Installer=true\n"), std::string::npos) << ours;

    // A second run replaces its own entry and makes no new one.
    helper::disk::createShortcut(L"Firefox", L"/n/i.ico", L"/n/", L"/n/qxplayer", L"package=b");
    // The true marker lets the second run recognise Firefox 4 as its own and overwrite it.
    EXPECT_NE(readFile(desktop + "/Firefox 4.desktop").find("\"package=b\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(desktop + "/Firefox 5.desktop"));
    EXPECT_EQ(readFile(desktop + "/Firefox.desktop"), users);
}

}  // namespace
