// A person's whole path through the main window against the local HTTPS server and the stand-in
// emulator: install button, live download progress, installation, then the finish page's button or the
// game page. These start the stand-in's programs (see CMakeLists.txt for the lock they hold).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/main_loop.h"
#include "platform/window_headless.h"
#include "support/test_env.h"
#include "ui_fixture.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

using testing_support::readFile;

class WholePath : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        // The stand-in installer, padded so that a throttled download takes a few seconds.
        std::string installer = readFile(NIMBARO_FAKE_EMULATOR) + "\n#" + std::string(90000, 'x') + "\n";
        // Base setup runs first, so the model and the server exist before the file, the route and
        // the player URL are set on them.
        server().addFile("setup.bin", installer);
        // A fatal failure here makes gtest skip the test body, so no test runs against a route
        // that was never set.
        ASSERT_TRUE(server().setRoute("/slow-setup.bin", R"({"file": "setup.bin", "rate": 40000})"));
        // The model downloads the player through the throttled route, so the progress page has
        // several turns of the loop to show partial values.
        model->setPlayerUrl(wideUrl("/slow-setup.bin"));
    }
    // Runs the loop until `done`, noting every distinct text of `label` on the way.
    bool watch(const std::wstring& label, std::set<std::wstring>& seen, const std::function<bool()>& done,
               uint32_t timeoutMs = 60000) {
        return waitFor(
            [&] {
                // Sampling stops once the main window has gone, so a closed window's label is not
                // read; `done` is still asked each turn.
                if (!mainWindowGone()) seen.insert(text(label));
                return done();
            },
            timeoutMs);
    }
    // Waits for a file the stand-in's detached programs write.
    bool waitForFile(const std::string& path) {
        // A file that exists but is still empty is not enough, because the detached programs may
        // create it before writing their arguments.
        return waitFor([&] { return std::filesystem::exists(path) && !readFile(path).empty(); });
    }
    // The stand-in emulator's programs in the install folder, as an earlier installation left them.
    void installStandIn() {
        // NIMBARO_FAKE_EMULATOR must be a string literal, since it is joined to the neighbouring
        // literals at compile time; the single quotes hold only for paths without a quote in them.
        std::string command = "/usr/bin/python3 '" NIMBARO_FAKE_EMULATOR "' '-path=" + installDir + "' >/dev/null";
        // A nonzero exit status fails the test, because later steps expect the emulator's programs
        // to be in the install folder.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // installDir is joined directly to the file name, so it must end with a separator.
    std::string playerArgs() { return readFile(installDir + "qxplayer.args.jsonl"); }
    std::string consoleArgs() { return readFile(installDir + "qxconsole.args.jsonl"); }
};

TEST_F(WholePath, InstallShowsLiveProgressThenTheFinishButtonStartsTheEmulator) {
    open();
    click(L"installnowbtn");
    // The click moves to page 2 at once; page 4 is where the finish button is checked.
    ASSERT_EQ(page(), 2);
    std::set<std::wstring> sizes;
    std::set<std::wstring> statuses;
    // Two labels are sampled on every turn, the sizes through `watch` and the status inside the
    // predicate, until the finish page appears; a timeout prints the page and status it stopped
    // on.
    ASSERT_TRUE(watch(L"downloadProgressLabel", sizes,
                      [&] {
                          statuses.insert(text(L"loadingprogresslabel"));
                          return page() == 4;
                      }))
        << "stuck on page " << page() << ": " << utility::wideToUtf8(text(L"loadingprogresslabel"));
    bool livePercent = false;
    for (const std::wstring& s : statuses) {
        // A status such as "Downloading...(37%)" proves a frame in mid-download was caught; the
        // final 100% alone would not.
        if (s.starts_with(L"Downloading...(") && s != L"Downloading...(100%)") livePercent = true;
    }
    EXPECT_TRUE(livePercent) << "a percentage below 100 was shown on the way";
    bool liveSizes = false;
    for (const std::wstring& s : sizes) {
        if (s.ends_with(L"/0.09M")) liveSizes = true;
    }
    EXPECT_TRUE(liveSizes) << "the sizes against the total were shown";
    EXPECT_EQ(barValue(L"installprogressbar"), 100) << "the installer ran";
    EXPECT_TRUE(frame->startPlayerOnFinal());
    EXPECT_EQ(text(L"tastenowbtn"), L"Start Now");

    // The finish button ends the loop once and hides the window; the player is started detached,
    // so its argument file is waited for.
    click(L"tastenowbtn");
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(mainWindowVisible());
    ASSERT_TRUE(waitForFile(installDir + "qxplayer.args.jsonl"));
    EXPECT_TRUE(waitForEvent("download_installBtnClick3.0"));
}

TEST_F(WholePath, CampaignWithAPackageNameStartsTheEmulatorDirectly) {
    // With a package name the model hands straight over to the emulator after installing, so the
    // finish page is never shown.
    model->setPackageName(L"com.example.game");
    open();
    click(L"installnowbtn");
    ASSERT_TRUE(waitFor([&] { return quits > 0; }, 60000));
    EXPECT_EQ(page(), 2) << "handed over without the finish page";
    ASSERT_TRUE(waitForFile(installDir + "qxplayer.args.jsonl"));
    EXPECT_NE(playerArgs().find("downloadpackage=com.example.game"), std::string::npos) << playerArgs();
}

// Each record's fields decide which parameter the player gets: a download URL gives downloadapkurl
// with package, name and icon; a game id gives downloadgameid; a bare package name gives
// downloadpackage.
TEST_F(WholePath, FirstRecordDecidesHowTheEmulatorGetsItsGame) {
    struct Case {
        const char* what;
        AppPackageInfo app;
        std::string parameters;
    } cases[] = {
        {"from the app store",
         {L"https://example.invalid/a.apk", L"com.example.a", L"A", L"https://example.invalid/a.png", L"", L"", L"",
          L"", L"", true, false, "", ""},
         "apk=|show=true|package=com.example.a|downloadapkurl=https://example.invalid/a.apk;S.package=com.example.a;"
         "S.appname=A;S.appicon=https://example.invalid/a.png;S.appsize=96"},
        {"by game id",
         {L"", L"com.example.b", L"B", L"", L"", L"", L"42", L"", L"", false, false, "", ""},
         "apk=|show=true|package=com.example.b|downloadgameid=42"},
        {"by package name",
         {L"", L"com.example.c", L"C", L"", L"", L"", L"", L"", L"", false, false, "", ""},
         "apk=|show=true|package=com.example.c|downloadpackage=com.example.c"},
    };
    // The emulator's programs are placed before any case, so reporting the install as finished
    // leads straight to the hand-over.
    installStandIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's argument file is removed, so waitForFile only sees what this case's
        // player wrote.
        std::filesystem::remove(installDir + "qxplayer.args.jsonl");
        quits = 0;
        model->setApps({c.app});
        open();
        // The install step is reported finished directly, skipping the download of the installer.
        model->events().onInstallFinished(true);
        EXPECT_EQ(quits, 1);
        EXPECT_NE(page(), 3) << "no game page";
        ASSERT_TRUE(waitForFile(installDir + "qxplayer.args.jsonl"));
        EXPECT_NE(playerArgs().find(c.parameters), std::string::npos) << playerArgs();
        // The window is destroyed and the loop settled so that the next case opens a fresh main
        // window.
        frame->GetHWND()->destroy();
        settle();
    }
}

using GamePage = WholePath;

// Two throttled packages, the second with an OBB file, are fetched and installed on the game page,
// and only the last game is started.
TEST_F(GamePage, CountsFillsAndInstallsThenStartsTheLastGame) {
    installStandIn();
    server().addFile("one.apk", testing_support::patternBytes(60000));
    server().addFile("two.apk", testing_support::patternBytes(60000));
    server().addFile("two.obb", "OBB");
    ASSERT_TRUE(server().setRoute("/slow-one.apk", R"({"file": "one.apk", "rate": 30000})"));
    ASSERT_TRUE(server().setRoute("/slow-two.apk", R"({"file": "two.apk", "rate": 30000})"));
    AppPackageInfo one;
    one.downloadUrl = wideUrl("/slow-one.apk");
    one.packageName = L"com.example.one";
    one.gameName = L"Game One";
    one.resolution = L"1280,720";
    AppPackageInfo two;
    two.downloadUrl = wideUrl("/slow-two.apk");
    two.packageName = L"com.example.two";
    two.gameName = L"Game Two";
    two.obbUrl = wideUrl("/two.obb");
    two.resolution = L"1920,1080";
    model->setApps({one, two});
    open();
    model->events().onInstallFinished(true);
    // Page 3 is the game page, shown because records were set and no package name was.
    ASSERT_EQ(page(), 3);
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"Preparing to download Game One");

    std::set<std::wstring> labels;
    std::set<int> bars;
    ASSERT_TRUE(watch(L"apkinstallprogresslabel", labels, [&] {
        if (!mainWindowGone()) bars.insert(barValue(L"apkinstallprogressbar"));
        return quits > 0;
    }));
    auto shownWith = [&](const std::wstring& part) {
        for (const std::wstring& l : labels)
            if (l.find(part) != std::wstring::npos) return true;
        return false;
    };
    EXPECT_TRUE(shownWith(L"Downloading Game One (1/2): ")) << "the first package is counted";
    EXPECT_TRUE(shownWith(L"(2/2): ")) << "then the second";
    EXPECT_TRUE(shownWith(L"(<c #268fd6>")) << "with the percentage in colour";
    EXPECT_TRUE(shownWith(L"Installing Game One"));
    // The set is ordered, so rbegin gives the largest bar value seen.
    EXPECT_GE(*bars.rbegin(), 3) << "the bar filled";
    EXPECT_FALSE(mainWindowVisible());

    // The APK is saved under the game name, the OBB under the package name.
    EXPECT_EQ(readFile(installDir + "Game One.apk"), testing_support::patternBytes(60000));
    EXPECT_EQ(readFile(installDir + "com.example.two.obb"), "OBB");
    ASSERT_TRUE(waitForFile(installDir + "qxplayer.args.jsonl"));
    EXPECT_EQ(playerArgs(), "[\"package=com.example.two\"]\n");
    std::string console = consoleArgs();
    // Only the last record's resolution reaches the console, and it is set before the first
    // package is installed.
    EXPECT_EQ(console.find("1280,720"), std::string::npos) << "only the last resolution is set";
    size_t resolution = console.find("\"1920,1080\"");
    size_t first = console.find("Game One.apk");
    size_t second = console.find("Game Two.apk");
    EXPECT_NE(resolution, std::string::npos) << console;
    EXPECT_LT(resolution, first) << console;
    EXPECT_LT(first, second) << "installed in record order";
}

TEST_F(GamePage, ClosingDuringTheDownloadStopsTheStep) {
    installStandIn();
    // A 2000000-byte file at a low rate keeps the download running long enough to close the window
    // during it.
    server().addFile("big.apk", testing_support::patternBytes(2000000));
    ASSERT_TRUE(server().setRoute("/slow-big.apk", R"({"file": "big.apk", "rate": 20000})"));
    AppPackageInfo game;
    game.downloadUrl = wideUrl("/slow-big.apk");
    game.packageName = L"com.example.big";
    game.gameName = L"Big";
    model->setApps({game});
    open();
    model->events().onInstallFinished(true);
    // The label showing progress against the total proves the download step is under way before
    // the window is closed.
    ASSERT_TRUE(waitFor([&] { return text(L"apkinstallprogresslabel").find(L"KB / 1M") != std::wstring::npos; }));
    // Leaving through the close button's confirmation, as Escape asks for it.
    static_cast<platform::HeadlessWindow*>(frame->GetHWND())->pressKey(platform::Key::Escape);
    settle();
    // btnLeft in the confirmation box is the one that leaves.
    clickInBox(L"btnLeft");
    EXPECT_EQ(quits, 1);
    frame->GetHWND()->destroy();  // as the application does once its loop has ended
    settle();
    EXPECT_TRUE(mainWindowGone()) << "the window went at once, its step stopped";
    // The loop runs for 300 ms with a predicate that is never true, giving a step that was not
    // stopped time to write its files.
    platform::MainLoop::runUntil([] { return false; }, 300);
    EXPECT_FALSE(std::filesystem::exists(installDir + "qxconsole.args.jsonl")) << "nothing installed after the stop";
    EXPECT_FALSE(std::filesystem::exists(installDir + "qxplayer.args.jsonl"));
}

}  // namespace
}  // namespace ui_test
