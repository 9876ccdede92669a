/*
 * Tests the step that runs the emulator installer: the command line it builds, launching a fake
 * installer copied into the install folder, the report through onInstallFinished and analytics
 * events, and the campaign settings written to data/data.ini. The InstallStep fixture points the
 * model at an install folder under a temporary home. It turns onInstallFinished into the `started`
 * field, so runStep can call the step's thread body directly and spin the UI loop until the report
 * arrives. Later tests stop or destroy the model during the step, and chain a download whose
 * open-id document arrives after the installer does.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "model/config_imp.h"
#include "model_fixture.h"
#include "platform/main_loop.h"
#include "platform/process.h"
#include "utility/ini_file.h"
#include "utility/text_codec.h"
#include "utility/user_registry.h"

using namespace model_test;
using testing_support::readFile;
using testing_support::runUiUntil;
using testing_support::ScopedEnv;

namespace {

class InstallStep : public ModelWithServer {
protected:
    // The player-9 configuration is chosen before the paths are set. installDir ends with a slash
    // so file names can be appended to it directly.
    void SetUp() override {
        ModelWithServer::SetUp();
        ConfigImp::instance()->setPlayer9();
        installDir = home.home() + "/Nimbaro/Nimbaro9/";
        std::filesystem::create_directories(installDir);
        model->setInstallPath(utility::utf8ToWide(installDir));
        model->setOpenId(L"555");
        // Maps the boolean report onto `started`: true gives 1 and false gives 0, while -1 stays
        // for "no report yet".
        model->setEvents({.onInstallFinished = [this](bool s) { started = s ? 1 : 0; }});
    }
    // Without this copy the step finds no installer, which is the case
    // MissingInstallerReportsBothEvents tests.
    void placeInstaller() { std::filesystem::copy_file(NIMBARO_FAKE_EMULATOR, installDir + "Nimbaro"); }
    bool runStep() {
        // The thread body runs on the test thread, but its report is posted to the UI loop, so the
        // loop must be spun until `started` leaves -1. It returns false if that never happens
        // within runUiUntil's limit.
        model->_threadInsPlayer();
        return runUiUntil([this] { return started >= 0; });
    }
    // The fake installer records its arguments here; NormalEndIsLabelledWithTheOpenIdAlone expects
    // one JSON array followed by a newline.
    std::string installerArgs() const { return readFile(installDir + "installer.args.jsonl"); }
    std::string dataIni() const { return readFile(installDir + "data/data.ini"); }

    std::string installDir;
    // Tests that stop or destroy the model check that this stays -1.
    int started = -1;
};

// The -language and -googleid arguments appear only once set. "en_US" becomes "-language=en",
// placed before -path, and -googleid comes last.
TEST(InstallerCommandLine, LanguageAndGoogleIdOnlyWhenGiven) {
    DownloaderModel m;
    m.setOpenId(L"12345");
    m.setInstallPath(L"/home/u/Nimbaro/Nimbaro9/");
    EXPECT_EQ(m.installerParameters(), L"-silence -downloader -openid=12345 -path=\"/home/u/Nimbaro/Nimbaro9/\"");
    m.setLocale(L"en_US");
    m.setGoogleId(L"g1_g2");
    EXPECT_EQ(m.installerParameters(),
              L"-silence -downloader -openid=12345 -language=en -path=\"/home/u/Nimbaro/Nimbaro9/\" -googleid=g1_g2");

    // The tag and the command line are the user's: a value with blanks or quotes adds no argument.
    m.setOpenId(L"1 -path=/etc");
    // Together with the open-id holding a blank and the path ending in a backslash, this quote
    // must come back as part of its own argument: six arguments in all, none injected.
    m.setGoogleId(L"g\" x");
    m.setInstallPath(L"/home/u/a\\");
    EXPECT_EQ(platform::splitCommandLine(utility::wideToUtf8(m.installerParameters())),
              (std::vector<std::string>{"-silence", "-downloader", "-openid=1 -path=/etc", "-language=en",
                                        "-path=/home/u/a\\", "-googleid=g\" x"}));
}

// With no installer placed the report is 0, and exactly two events are sent. First comes
// "download_installPlayerNotExit" labelled "555_1", then "download_installComplete" labelled
// "555_errCreateProcess_2".
TEST_F(InstallStep, MissingInstallerReportsBothEvents) {
    ASSERT_TRUE(runStep());
    EXPECT_EQ(started, 0);
    ASSERT_TRUE(waitForEvents("download_installComplete", 1));
    auto all = events();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], std::make_pair(std::string("download_installPlayerNotExit"), std::string("555_1")));
    EXPECT_EQ(all[1], std::make_pair(std::string("download_installComplete"), std::string("555_errCreateProcess_2")));
}

// On a normal end the recorded arguments match installerParameters, the completion label is the
// open-id "555" alone, the fake installer leaves qxplayer behind, and the registry key holds the
// install folder.
TEST_F(InstallStep, NormalEndIsLabelledWithTheOpenIdAlone) {
    placeInstaller();
    model->setLocale(L"en_US");
    ASSERT_TRUE(runStep());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(installerArgs(),
              "[\"-silence\", \"-downloader\", \"-openid=555\", \"-language=en\", \"-path=" + installDir + "\"]\n");
    ASSERT_TRUE(waitForEvents("download_installComplete", 1));
    EXPECT_EQ(events().back().second, "555");
    EXPECT_TRUE(std::filesystem::exists(installDir + "qxplayer"));
    EXPECT_EQ(utility::registry::readString(L"Software\\Orsolan\\Nimbaro9", L"InstallDir"),
              utility::utf8ToWide(installDir));
}

// The fake installer waits 3000 ms but the model waits only 300 ms, so the report is still 1 while
// the completion label carries errWaitTimeout.
TEST_F(InstallStep, InstallerOutlivingItsWaitIsATimeOut) {
    placeInstaller();
    ScopedEnv delay("NIMBARO_FAKE_INSTALL_DELAY_MS", "3000");
    model->setInstallWaitMs(300);
    ASSERT_TRUE(runStep());
    EXPECT_EQ(started, 1) << "a running installer counts as started";
    ASSERT_TRUE(waitForEvents("download_installComplete", 1));
    EXPECT_EQ(events().back().second, "555_errWaitTimeout");
}

// Each row sets four campaign flags and lists the only keys expected in [setting]; a row with no
// keys expects the section to be empty. useRoot -1 and 1 write nothing, while 0 writes useroot=0.
// The autostart entry is expected gone only when adShow is false or cleanModel is true.
TEST_F(InstallStep, SettingsFollowTheCampaign) {
    struct Case {
        bool adShow;
        bool cleanModel;
        int useRoot;
        bool runAppStore;
        std::vector<std::pair<std::wstring, std::wstring>> keys;  // expected in [setting]
        bool autostartRemoved;
    } cases[] = {
        {true, false, -1, true, {}, false},
        {false, false, -1, true, {{L"adshow", L"0"}}, true},
        {true, true, -1, true, {{L"cleanmodel", L"1"}}, true},
        {true, false, 0, true, {{L"useroot", L"0"}}, false},
        {true, false, 1, true, {}, false},
        {true, false, -1, false, {{L"runappstore", L"0"}}, false},
    };
    std::string autostart = home.home() + "/.config/autostart/VxNews.desktop";
    for (const auto& c : cases) {
        // The pointer difference gives the row's index, so a failure names its case.
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        // The data folder and autostart entry are rebuilt on each round, so neither keys nor a
        // removal carry over from the previous row.
        std::filesystem::remove_all(installDir + "data");
        std::filesystem::create_directories(home.home() + "/.config/autostart");
        testing_support::writeFile(autostart, "[Desktop Entry]\n");
        CampaignSettings campaign;
        campaign.adShow = c.adShow;
        campaign.cleanModel = c.cleanModel;
        campaign.useRoot = c.useRoot;
        campaign.runAppStore = c.runAppStore;
        model->setCampaign(campaign);
        model->writeEmulatorSettings(utility::utf8ToWide(installDir + "data/data.ini"));
        utility::IniFile ini;
        ini.load(utility::utf8ToWide(installDir + "data/data.ini"));
        auto keys = ini.keys(L"setting");
        // Comparing counts as well as values catches any key written beyond those listed.
        EXPECT_EQ(keys.size(), c.keys.size());
        for (const auto& [k, v] : c.keys) EXPECT_EQ(ini.value(L"setting", k), v);
        EXPECT_EQ(!std::filesystem::exists(autostart), c.autostartRemoved);
    }
}

// The icon is saved under the shortcut's name, the horizontal launch image becomes
// launch_1920.jpg, and the vertical one at a missing address leaves no file after three requests.
// The title with a non-ASCII character round-trips through data.ini, and the desktop entry carries
// the package from runApp.
TEST_F(InstallStep, ExtrasTitleIconAndShortcut) {
    placeInstaller();
    server.addFile("icon.ico", "ICON");
    server.addFile("h.jpg", "JPEG-H");
    CampaignSettings campaign;
    campaign.title = L"Nimbaro \x4E2D";
    campaign.heapSize = L"2048";
    campaign.runApp = L"com.example.game";
    campaign.shortcutName = L"My Game";
    campaign.shortcutUrl = utility::utf8ToWide(server.url("/icon.ico"));
    campaign.launchImageH = utility::utf8ToWide(server.url("/h.jpg"));
    campaign.launchImageV = utility::utf8ToWide(server.url("/missing.jpg"));
    model->setCampaign(campaign);
    ASSERT_TRUE(runStep());
    EXPECT_EQ(readFile(installDir + "data/My Game.ico"), "ICON");
    EXPECT_EQ(readFile(installDir + "data/launch_1920.jpg"), "JPEG-H");
    EXPECT_FALSE(std::filesystem::exists(installDir + "data/launch_1080.jpg"));
    EXPECT_EQ(requestsTo("/missing.jpg"), 3u) << "three attempts";
    utility::IniFile ini;
    ini.load(utility::utf8ToWide(installDir + "data/data.ini"));
    EXPECT_EQ(ini.value(L"setting", L"title"), L"Nimbaro \x4E2D");
    EXPECT_EQ(ini.value(L"setting", L"heapsize"), L"2048");
    EXPECT_EQ(ini.value(L"setting", L"runapp"), L"com.example.game");
    std::string entry = readFile(home.home() + "/Desktop/My Game.desktop");
    EXPECT_NE(entry.find("package=com.example.game"), std::string::npos) << entry;
}

// A name containing "../" leads to no icon request at all. The two paths checked are where
// "../../escape.ico" would land when resolved from data/ one and two levels up.
TEST_F(InstallStep, UnsafeShortcutNameWritesNoFileOutsideTheDataFolder) {
    placeInstaller();
    server.addFile("icon.ico", "ICON");
    CampaignSettings campaign;
    campaign.shortcutName = L"../../escape";
    campaign.shortcutUrl = utility::utf8ToWide(server.url("/icon.ico"));
    model->setCampaign(campaign);
    ASSERT_TRUE(runStep());
    EXPECT_EQ(requestsTo("/icon.ico"), 0u);
    EXPECT_FALSE(std::filesystem::exists(installDir + "escape.ico"));
    EXPECT_FALSE(std::filesystem::exists(home.home() + "/Nimbaro/escape.ico"));
}

// Processes whose command line mentions `needle` (the fake installer carries its folder in "-path=").
std::vector<int> processesMentioning(const std::string& needle) {
    std::vector<int> found;
    std::error_code ec;
    // The error_code overload ends the loop, instead of throwing, when /proc cannot be listed.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = readFile(entry.path().string() + "/cmdline");
        if (cmdline.find(needle) != std::string::npos && int(std::stoi(name)) != int(getpid()))
            found.push_back(std::stoi(name));
    }
    return found;
}

// The emulator's installer is the user's installation: the model stops waiting for it at once but never
// cuts it short.
TEST_F(InstallStep, ModelDestroyedWhileTheInstallerRunsLeavesItRunning) {
    // The fake installer runs for 6 s. Destroying the model must take under 3 s and leave the
    // installer running, with no report and a "left to finish" log line.
    placeInstaller();
    ScopedEnv delay("NIMBARO_FAKE_INSTALL_DELAY_MS", "6000");
    model->startInstallPlayer();
    // The args file appears only once the installer process has started, so the reset below
    // happens while the installer runs.
    ASSERT_TRUE(runUiUntil([this] { return std::filesystem::exists(installDir + "installer.args.jsonl"); }, 20000));
    auto before = std::chrono::steady_clock::now();
    model.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_FALSE(processesMentioning("-path=" + installDir).empty()) << "the installer was cut short";
    EXPECT_EQ(started, -1) << "a stopped step reports nothing";
    EXPECT_TRUE(log->contains(L"left to finish"));
    // Let it end before the next test kills emulator programs by name.
    EXPECT_TRUE(runUiUntil([&] { return processesMentioning("-path=" + installDir).empty(); }, 20000));
}

// The step ended, but the UI thread has not yet run its report: a stop in between drops the report.
TEST_F(InstallStep, AReportPostedBeforeTheStopIsDropped) {
    model->_threadInsPlayer();  // no installer: the step ends at once and posts that nothing started
    // The stop comes after the step has posted its report but before the loop has run it. drain
    // then runs the posted task, which must deliver nothing.
    model->stop();
    platform::MainLoop::drain();
    EXPECT_EQ(started, -1) << "a stopped model reports nothing to the window";
    EXPECT_TRUE(waitForEvents("download_installComplete", 1)) << "the step itself did run";
}

// The installation reads what the open-id document brought: a document slower than the download delays
// the installation instead of losing its game packages and settings.
TEST_F(InstallStep, SlowOpenIdDocumentKeepsItsGamePackages) {
    // The variant document for this campaign gives an address that serves the fake installer, so
    // the download finishes quickly.
    server.addFile("emulator-setup", readFile(NIMBARO_FAKE_EMULATOR));
    server.setRoute("/player_files/en/tavrel",
                    R"({"json": {"kvr9": {"url": ")" + server.url("/emulator-setup") + R"("}}})");
    std::string doc = R"({"title": "Slow Campaign", "result": [{"app_download_url": "https://h/g.apk",)"
                      R"( "app_package_name": "com.example.slow", "gamename": "Slow"}], "pad": ")" +
                      std::string(200, 'x') + R"("})";
    // About six seconds for the document; the installer arrives in moments.
    server.setRoute("/player_files/openidconfig/12345.data", R"({"rate": 60, "file": "openid.json"})");
    server.addFile("openid.json", doc);
    model->setOpenId(L"100");  // the file name's open-id, 12345, is taken
    model->setStartConfigurationFetch(true);
    // Eight ticks for the variant document: long enough on a loaded machine, or the default address fails.
    model->setRetryPeriodMs(500);
    // The file name also supplies the locale and campaign that select the variant route above.
    model->initWithFileName(L"nimbaro9_en_12345_x", nullptr);
    model->setInstallPath(utility::utf8ToWide(installDir));
    size_t appsAtInstall = 0;
    DownloaderModel::Events events;
    events.onDownloadFailed = [this] { started = 0; };
    // As in the program's own flow, a successful download starts the installation.
    events.onDownloadSucceeded = [this] { model->startInstallPlayer(); };
    events.onInstallFinished = [&](bool s) {
        started = s ? 1 : 0;
        // Read at report time: one app shows that the open-id document's packages were in place
        // before the installation ran.
        appsAtInstall = model->apps().size();
    };
    model->setEvents(std::move(events));
    model->startDownloadPlayer();
    // The limit is 60 s, longer than the slow document needs; on failure the captured log is
    // printed.
    ASSERT_TRUE(runUiUntil([this] { return started >= 0; }, 60000)) << "the installation did not end\n" << log->dump();
    EXPECT_TRUE(log->contains(L"installation waits for the configuration")) << "the document was not slower";
    ASSERT_EQ(started, 1) << log->dump();
    EXPECT_EQ(appsAtInstall, 1u);
    utility::IniFile ini;
    ini.load(utility::utf8ToWide(installDir + "data/data.ini"));
    EXPECT_EQ(ini.value(L"setting", L"title"), L"Slow Campaign");
}

}  // namespace
