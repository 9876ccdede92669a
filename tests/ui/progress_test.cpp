// The progress display: the model's download and installation notifications as texts and bar values on
// the progress page, and the game page's texts, bar and timers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model/config_imp.h"
#include "platform/main_loop.h"
#include "ui/progress_format.h"
#include "ui_fixture.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

// Page 2 of the main tab is the progress page. The window is settled after the switch so its
// controls have positions before any checks.
class ProgressPage : public MainFrameFixture {
protected:
    void openOnProgressPage() {
        open();
        frame->showPage(2);
        settle();
    }
};

// Sizes are printed in B below 1024 bytes, then in KB and then in MiB shown as "M", each with two
// decimals. For example, 60000000 / 1048576 = 57.22M and 700000 / 1024 = 683.59KB. The download
// fills the bar only up to 63 (45 % gives 28), and in the "en" market the bar never shows less
// than 3. downloadPercent is at least 1 even when the model reports 0.
TEST_F(ProgressPage, InstallerDownloadTextsAndBar) {
    struct Case {
        const wchar_t* market;
        int percent;
        int downloaded;
        int total;
        std::wstring sizes;
        std::wstring status;
        int bar;
        int downloadPercent;
    } cases[] = {
        {L"en", 45, 60000000, 134217728, L"57.22M/128.00M", L"Downloading...(45%)", 28, 45},
        {L"en", 0, 700000, 134217728, L"683.59KB/128.00M", L"Downloading...(0%)", 3, 1},
        {L"en", 1, 2000000, 134217728, L"1.91M/128.00M", L"Downloading...(1%)", 3, 1},
        {L"en", 2, 1024, 536870912, L"1.00KB/512.00M", L"Downloading...(2%)", 3, 2},
        {L"en", 0, 512, 134217728, L"512B/128.00M", L"Downloading...(0%)", 3, 1},
        {L"en", 100, 134217728, 134217728, L"128.00M/128.00M", L"Downloading...(100%)", 63, 100},
        // The "ar" market shows no number, and so no brackets around it.
        {L"ar", 45, 60000000, 134217728, L"57.22M/128.00M", L"Downloading...", 28, 45},
        {L"ar", 1, 2000000, 134217728, L"1.91M/128.00M", L"Downloading...", 1, 1},  // no floor of 3
    };
    openOnProgressPage();
    for (const Case& c : cases) {
        // The case's index comes from its distance to the start of the array.
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        // The region code is set before each notification, because the formatting reads the market
        // when the event arrives.
        ConfigImp::instance()->setRegionCode(c.market);
        model->events().onNetProgress(c.percent, c.downloaded, c.total);
        EXPECT_EQ(text(L"downloadProgressLabel"), c.sizes);
        EXPECT_EQ(text(L"loadingprogresslabel"), c.status);
        EXPECT_EQ(barValue(L"installprogressbar"), c.bar);
        EXPECT_EQ(frame->downloadPercent(), c.downloadPercent);
    }
}

// A notification with 0 bytes downloaded or a total of 0 leaves every display as it was. Percent
// -1 switches the label to the waiting text and empties the sizes, but keeps downloadPercent at
// 45.
TEST_F(ProgressPage, EmptySizesChangeNothingAndMinusOneAsksForPatience) {
    openOnProgressPage();
    model->events().onNetProgress(45, 60000000, 134217728);
    model->events().onNetProgress(50, 0, 134217728);
    model->events().onNetProgress(50, 1000, 0);
    EXPECT_EQ(text(L"loadingprogresslabel"), L"Downloading...(45%)");
    EXPECT_EQ(barValue(L"installprogressbar"), 28);
    EXPECT_EQ(frame->downloadPercent(), 45);
    model->events().onNetProgress(-1, 0, 0);
    EXPECT_EQ(text(L"loadingprogresslabel"), L"Getting version info...");
    EXPECT_EQ(text(L"downloadProgressLabel"), L"");
    EXPECT_EQ(frame->downloadPercent(), 45);
}

// The fallback download maps its percent straight onto the bar, raising 0 and 1 to 3. It leaves
// the label and downloadPercent alone.
TEST_F(ProgressPage, FallbackDownloadMovesOnlyTheBar) {
    openOnProgressPage();
    for (auto [percent, bar] : {std::pair{0, 3}, {1, 3}, {50, 50}, {100, 100}}) {
        model->events().onCurlProgress(percent);
        EXPECT_EQ(barValue(L"installprogressbar"), bar) << percent;
    }
    EXPECT_EQ(text(L"loadingprogresslabel"), L"Preparing to download");
    EXPECT_EQ(frame->downloadPercent(), 0);
}

// creepBarValue(step) is 64 + step, capped at 100. Step 0 gives 64, step 36 gives 100, and steps
// 38 and 40 stay at 100. It starts just above the download's top value of 63.
TEST_F(ProgressPage, InstallationCreepsToOneHundredAndStays) {
    std::vector<int> shown;
    for (int step = 0; step <= 40; step += 2) shown.push_back(ui::creepBarValue(step));
    std::vector<int> expected;
    for (int v = 64; v <= 100; v += 2) expected.push_back(v);
    expected.push_back(100);
    expected.push_back(100);
    EXPECT_EQ(shown, expected);
}

// Page 4 is the final page. The installation step fails at once, but the label first shows the
// installing text, and the size label is hidden.
TEST_F(ProgressPage, InstallerThatNeverStartsEndsOnTheRedownloadButton) {
    openOnProgressPage();
    model->events().onNetProgress(80, 1000000, 1250000);
    model->events().onDownloadSucceeded();  // no installer file: the installation step fails at once
    EXPECT_EQ(text(L"loadingprogresslabel"), L"Installing, please wait...");
    EXPECT_FALSE(visible(L"downloadProgressLabel"));
    // waitFor keeps running the main loop until the page changes, because the failure reaches the
    // final page only later.
    ASSERT_TRUE(waitFor([&] { return page() == 4; }));
    EXPECT_FALSE(frame->creepTimerRunning());
    EXPECT_TRUE(frame->finished());
    EXPECT_FALSE(frame->startPlayerOnFinal());
    EXPECT_EQ(text(L"tastenowbtn"), L"Redownload");
    EXPECT_LT(barValue(L"installprogressbar"), 100) << "only a started installer fills the bar";
}

// With more than one package the text adds "(current/apps)". Sizes of 1 MiB or more are shown as
// whole MiB rounded down, and smaller ones as whole KB: 512000 bytes prints as "500KB / 0M". The
// percent is rounded down (12 of 340 gives 3 %), and apkBarValue caps the bar at 99, even for 100
// % or 120 %.
TEST_F(ProgressPage, GamePackageTexts) {
    struct Case {
        size_t apps;
        int current;
        uint64_t downloaded;
        uint64_t total;
        std::wstring text;
        int bar;
    } cases[] = {
        {2, 1, 12 * 1048576ull, 340 * 1048576ull, L"Downloading Some Game (1/2): 12M / 340M (<c #268fd6>3%</c>)", 3},
        {2, 2, 170 * 1048576ull, 340 * 1048576ull, L"Downloading Some Game (2/2): 170M / 340M (<c #268fd6>50%</c>)",
         50},
        {1, 1, 512000, 512000, L"Downloading Some Game: 500KB / 0M (<c #268fd6>100%</c>)", 99},
        {1, 1, 100, 10485760, L"Downloading Some Game: 0KB / 10M (<c #268fd6>0%</c>)", 0},
        // Served without a length: counted against the assumed 10 MiB.
        {1, 1, 12 * 1048576ull, 10485760, L"Downloading Some Game: 12M / 10M (<c #268fd6>120%</c>)", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        EXPECT_EQ(ui::apkProgressText(L"Downloading {name}", L"Some Game", c.current, c.apps, c.downloaded, c.total),
                  c.text);
        EXPECT_EQ(ui::apkBarValue(ui::apkPercent(c.downloaded, c.total)), c.bar);
    }
}

// Page 3 is the game page. Timer messages are sent by hand, up to 200 of them, until the frame
// clears its timer id. The bar must rise by exactly one per tick, from at least 3 to 98.
TEST_F(ProgressPage, GameInstallationTimerClimbsToNinetyEightAndStops) {
    open();
    frame->showPage(3);
    frame->onApkInstalling();
    EXPECT_EQ(frame->apkTimerId(), CMainFrame::kApkTimerId);
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"Installing ");
    int ticks = 0;
    std::vector<int> seen;
    while (frame->apkTimerId() && ticks++ < 200) {
        frame->SendMessage(platform::Message::Timer, CMainFrame::kApkTimerId);
        seen.push_back(barValue(L"apkinstallprogressbar"));
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.front(), 3);
    EXPECT_EQ(seen.back(), 98);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] + 1);
    EXPECT_EQ(CMainFrame::apkInstallStep(), 98) << "the counter is never reset";
}

// nextApkInstallStep lifts 0 and 1 straight to 3 and otherwise adds one. It reports stop once the
// result is 98, and from 98 it stays at 98.
TEST(GamePackageTick, CounterSkipsOneAndTwoAndStopsAtNinetyEight) {
    struct Case {
        int before;
        int after;
        bool stop;
    } cases[] = {{0, 3, false}, {1, 3, false}, {3, 4, false}, {96, 97, false}, {97, 98, true}, {98, 98, true}};
    for (const Case& c : cases) {
        ui::ApkInstallTick tick = ui::nextApkInstallStep(c.before);
        EXPECT_EQ(tick.step, c.after) << c.before;
        EXPECT_EQ(tick.stop, c.stop) << c.before;
    }
}

}  // namespace
}  // namespace ui_test
