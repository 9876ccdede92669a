// A skinned window's input through its paint manager, on the headless provider: hover, clicks, focus,
// the notification queue, control timers, Escape, the frame's hit test and controls removed in a handler.
#include <gtest/gtest.h>

#include "support/skinui/headless_window.h"
#include "support/test_env.h"

namespace {

using namespace toolkit_test;
using Lines = std::vector<std::string>;

// 640 x 400, caption 0,0,220,180 (above y 180, left of x 420):
//
//   0        100      200                                        640
//   +--------+--------+------------------------------------------+ 0
//   |   a    |   b    |  (spacer)                                |
//   +--------+--------+------------------------------------------+ 40
//   |  filler (Control)                                           |
//   +-------------------------------------------------------------+ 140
//   |  c                                                          |
//   +-------------------------------------------------------------+ 170
//   |  rest (Control)                                             |
//   +-------------------------------------------------------------+ 400
const wchar_t kEventsLayout[] =
    LR"(<Window size="640,400" caption="0,0,220,180">
  <VerticalLayout name="root">
    <HorizontalLayout name="bar" height="40">
      <ProbeButton name="a" width="100"/>
      <ProbeButton name="b" width="100"/>
      <Control/>
    </HorizontalLayout>
    <VerticalLayout name="panel">
      <Control name="filler" height="100"/>
      <ProbeButton name="c" height="30"/>
      <Control name="rest"/>
    </VerticalLayout>
  </VerticalLayout>
</Window>)";

using WindowEvents = HeadlessToolkitTest;

// The window is built with Create rather than open() so the client size can be checked before it
// is shown. It is then shown, settled, invalidated and settled again, yet "windowinit" is heard
// only once, from root. c starts at y 140 because the bar (40) and filler (100) lie above it, and
// its height of 30 ends it at 170. b starts at x 100 because a is 100 wide.
TEST_F(WindowEvents, TheLayoutTakesTheWindowSizeAndSendsWindowInitOnce) {
    auto window = std::make_unique<TestWindow>(kEventsLayout);
    ASSERT_NE(window->Create(nullptr, L"test", wndstyle::kPopup, 0), nullptr);
    EXPECT_EQ(window->GetHWND()->clientRect(), (platform::Rect{0, 0, 640, 400}));
    window->ShowWindow();
    settle(*window);
    window->GetHWND()->invalidate();
    settle(*window);
    EXPECT_EQ(notesOf(*window, {"windowinit"}), Lines{"windowinit root"});
    EXPECT_EQ(find(*window, L"c")->GetPos(), (SkinRect{0, 140, 640, 170}));
    EXPECT_EQ(find(*window, L"b")->GetPos(), (SkinRect{100, 0, 200, 40}));
}

// The pointer goes from a to b and then out of the window, so each control should hear one enter
// and one leave.
TEST_F(WindowEvents, HoverEntersAndLeavesEachControl) {
    auto window = open(kEventsLayout);
    moveTo(*window, L"a");
    moveTo(*window, L"b");
    window->headless().pointerLeave();
    settle(*window);
    // Leaving a comes before entering b, and the pointer leaving the window ends b's hover.
    EXPECT_EQ(journalOf({"enter", "leave"}), (Lines{"enter a", "leave a", "enter b", "leave b"}));
    EXPECT_EQ(window->GetPaintManager().GetHoverControl(), nullptr);
}

// First a plain click on a, then a press and release on different controls.
TEST_F(WindowEvents, ClickNeedsThePressAndTheReleaseInside) {
    auto window = open(kEventsLayout);
    clickOn(*window, L"a");
    EXPECT_EQ(notesOf(*window, {"click"}), Lines{"click a"});

    // Pressed on b, dragged onto c and released there: b hears the release but no click happens.
    window->notes.clear();
    // The journal is shared by the fixture, so it is cleared here to keep the first click's down
    // and up out of the check below.
    journal().clear();
    platform::Point b = centreOf(*window, L"b"), c = centreOf(*window, L"c");
    window->headless().mouseMove(b.x, b.y);
    window->headless().mouseDown(platform::MouseButton::Left, b.x, b.y);
    window->headless().mouseMove(c.x, c.y);
    window->headless().mouseUp(platform::MouseButton::Left, c.x, c.y);
    settle(*window);
    EXPECT_EQ(notesOf(*window, {"click"}), Lines{});
    // c hears neither a down nor an up, although the release happened over it.
    EXPECT_EQ(journalOf({"down", "up"}), (Lines{"down b", "up b"}));
}

// Covers focus moving by clicks, focus lost when an ancestor is hidden, and focus requests that
// are refused.
TEST_F(WindowEvents, FocusMovesWithSetFocusAndKillFocus) {
    auto window = open(kEventsLayout);
    clickOn(*window, L"a");
    clickOn(*window, L"c");
    // The old control's killfocus comes before the new control's setfocus.
    EXPECT_EQ(notesOf(*window, {"setfocus", "killfocus"}), (Lines{"setfocus a", "killfocus a", "setfocus c"}));
    EXPECT_EQ(window->GetPaintManager().GetFocus(), find(*window, L"c"));
    EXPECT_TRUE(find(*window, L"c")->IsFocused());

    // Hiding the layout that holds the focused control takes the focus away.
    window->notes.clear();
    // panel is c's parent, so hiding it is enough; c itself is never hidden.
    find(*window, L"panel")->SetVisible(false);
    EXPECT_EQ(notesOf(*window, {"setfocus", "killfocus"}), Lines{"killfocus c"});
    EXPECT_EQ(window->GetPaintManager().GetFocus(), nullptr);
    EXPECT_FALSE(find(*window, L"c")->IsFocused());

    // Invisible and disabled controls are refused.
    window->GetPaintManager().SetFocus(find(*window, L"c"));
    find(*window, L"b")->SetEnabled(false);
    // This is the disabled case. Focus was null before both requests, so a null result here means
    // both were refused.
    window->GetPaintManager().SetFocus(find(*window, L"b"));
    EXPECT_EQ(window->GetPaintManager().GetFocus(), nullptr);
}

// SendNotify is called here with wParam and lParam, then async = true and a final flag that allows
// repeats when true.
TEST_F(WindowEvents, AsynchronousNotificationsAreCoalescedPerSenderAndType) {
    auto window = open(kEventsLayout);
    CPaintManagerUI& pm = window->GetPaintManager();
    CControlUI* c = find(*window, L"c");
    CControlUI* a = find(*window, L"a");
    // Ten queued scroll notes from c with repeats off collapse into one entry for c.
    for (int i = 0; i < 10; ++i) pm.SendNotify(c, L"scroll", i, 100 + i, true, false);
    pm.SendNotify(a, L"scroll", 1, 2, true, false);  // another sender: a notification of its own
    EXPECT_EQ(notesOf(*window, {"scroll"}), Lines{}) << "delivered before the queue was drained";
    settle(*window);
    ASSERT_EQ(notesOf(*window, {"scroll"}), (Lines{"scroll c", "scroll a"}));
    // c queued first, so its note is messages[0]. The coalesced note carries the last call's
    // values (i = 9 gives 9 and 109), not the first's (0 and 100).
    EXPECT_EQ(window->messages[0].wParam, 9);
    EXPECT_EQ(window->messages[0].lParam, 109);

    // Repeats allowed: each one is delivered.
    window->notes.clear();
    // With the last argument true, no coalescing happens and all three sends are delivered.
    for (int i = 0; i < 3; ++i) pm.SendNotify(c, L"scroll", i, 0, true, true);
    settle(*window);
    EXPECT_EQ(notesOf(*window, {"scroll"}).size(), 3u);
}

// A control timer is keyed by control and id, so the same id is refused twice on one control but
// allowed on another.
TEST_F(WindowEvents, ATimerIdSetTwiceFailsUnlessKilled) {
    auto window = open(kEventsLayout);
    CPaintManagerUI& pm = window->GetPaintManager();
    CControlUI* c = find(*window, L"c");
    EXPECT_TRUE(pm.SetTimer(c, 7, 10));
    EXPECT_FALSE(pm.SetTimer(c, 7, 10));
    EXPECT_TRUE(pm.SetTimer(find(*window, L"a"), 7, 1000));  // the same id of another control
    EXPECT_TRUE(pm.KillTimer(c, 7));
    EXPECT_TRUE(pm.SetTimer(c, 7, 10));

    // The predicate polls for the first timer note; a's period of 1000 is far longer than c's 10,
    // so the first tick should be c's.
    ASSERT_TRUE(testing_support::runUiUntil([&] { return !notesOf(*window, {"timer"}).empty(); }, 10000));
    EXPECT_EQ(notesOf(*window, {"timer"}).front(), "timer c");
    EXPECT_EQ(window->messages.back().wParam, 7);
    EXPECT_EQ(window->messages.back().lParam, 17) << "the first platform timer id of a window";

    // All timers of a control go with KillTimer(control): nothing fires afterwards.
    pm.KillTimer(c);
    window->notes.clear();
    EXPECT_FALSE(pm.KillTimer(c, 7));
    // The predicate never holds, so this just runs the loop for 60. With a period of 10, any tick
    // that outlived the kill would show up.
    testing_support::runUiUntil([] { return false; }, 60);
    EXPECT_EQ(notesOf(*window, {"timer"}), Lines{});
}

// Escape both ends the window and reaches c, which took focus from the click.
TEST_F(WindowEvents, EscapeClosesWithCodeOneAndStillReachesTheFocusedControl) {
    auto window = open(kEventsLayout);
    clickOn(*window, L"c");
    window->headless().pressKey(platform::Key::Escape);
    settle(*window);
    EXPECT_TRUE(window->finalSeen);
    // After the final message the window no longer holds a platform handle.
    EXPECT_EQ(window->GetHWND(), nullptr);
    EXPECT_EQ(window->GetCloseCode(), 1);
    // The journal records the key as its numeric value.
    EXPECT_EQ(journalOf({"key"}), Lines{"key c " + std::to_string(uint32_t(platform::Key::Escape))});
}

// The button differs from a, b and c only by its name, so that name is what makes the click close
// the window.
TEST_F(WindowEvents, CloseButtonClosesWithCodeOne) {
    auto window =
        open(LR"(<Window size="200,100"><HorizontalLayout><ProbeButton name="closebtn"/></HorizontalLayout></Window>)");
    clickOn(*window, L"closebtn");
    EXPECT_TRUE(window->finalSeen);
    EXPECT_EQ(window->GetCloseCode(), 1);
}

// name is used both for printing the case and as the suffix of the test's name.
struct HitCase {
    const char* name;
    platform::Point point;
    platform::HitArea expected;
};

// Gives gtest a readable name for the case instead of a byte dump of the struct.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class FrameHitTest : public HeadlessToolkitTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(FrameHitTest, CaptionAndSizeBoxZones) {
    std::wstring layout = kEventsLayout;
    // Replacing zero characters inserts text, so the tag becomes <Window size="640,400"
    // sizebox="4,4,4,4" caption="...">. This adds a 4-pixel resize border on each side.
    layout.replace(layout.find(L"caption"), 0, L"sizebox=\"4,4,4,4\" ");
    auto window = open(layout);
    EXPECT_EQ(window->OnNcHitTest(GetParam().point), GetParam().expected);
}

using platform::HitArea;
// The caption is the area above y 180 (400 - 220... no: the fourth value, 180) and left of x 420
// (640 - 220). In it, plain controls give Caption and buttons give Client. The right and bottom
// bounds are exclusive (420,100 and 100,180 are Client). The 4-pixel sizebox wins at the edges,
// and diagonal zones cover the corners.
INSTANTIATE_TEST_SUITE_P(Zones, FrameHitTest,
                         ::testing::Values(HitCase{"RightOfTheCaptionInset", {500, 50}, HitArea::Client},
                                           HitCase{"OverAPlainControl", {100, 50}, HitArea::Caption},
                                           HitCase{"OverAButtonInTheBar", {50, 20}, HitArea::Client},
                                           HitCase{"OverAButtonLower", {100, 150}, HitArea::Client},
                                           HitCase{"OverTheSpacerInTheBar", {300, 20}, HitArea::Caption},
                                           HitCase{"JustLeftOfTheRightInset", {419, 100}, HitArea::Caption},
                                           HitCase{"AtTheRightInset", {420, 100}, HitArea::Client},
                                           HitCase{"BelowTheCaption", {100, 180}, HitArea::Client},
                                           HitCase{"TopLeftCorner", {1, 1}, HitArea::TopLeft},
                                           HitCase{"TopEdge", {300, 2}, HitArea::Top},
                                           HitCase{"TopRightCorner", {638, 1}, HitArea::TopRight},
                                           HitCase{"LeftEdge", {1, 200}, HitArea::Left},
                                           HitCase{"BottomEdge", {300, 398}, HitArea::Bottom}),
                         [](const auto& info) { return std::string(info.param.name); });

// 100,50 lies on filler, a plain Control inside the caption, so a press there starts a window
// move.
TEST_F(WindowEvents, APressInTheCaptionDragsTheWindowAndOnAButtonClicks) {
    auto window = open(kEventsLayout);
    window->headless().mouseMove(100, 50);
    window->headless().mouseDown(platform::MouseButton::Left, 100, 50);
    settle(*window);
    EXPECT_EQ(window->headless().lastDrag(), platform::HeadlessWindow::Drag::Move);
    window->headless().mouseUp(platform::MouseButton::Left, 100, 50);
    // The recorded drag is reset so the check after clickOn sees only what the press on a caused.
    window->headless().clearLastDrag();
    clickOn(*window, L"a");
    EXPECT_EQ(window->headless().lastDrag(), platform::HeadlessWindow::Drag::None);
    EXPECT_EQ(notesOf(*window, {"click"}), Lines{"click a"});
}

// With duplicate names, FindControl returns the later sibling, and a container returns over a
// child that shares its name.
TEST_F(WindowEvents, NamesGoToTheLaterSiblingAndToTheContainerOverItsChild) {
    auto window = open(
        LR"(<Window size="200,100"><VerticalLayout>
        <Control name="twin" userdata="first"/>
        <Control name="twin" userdata="second"/>
        <HorizontalLayout name="box" userdata="outer"><Control name="box" userdata="inner"/></HorizontalLayout>
      </VerticalLayout></Window>)");
    EXPECT_EQ(find(*window, L"twin")->GetUserData(), L"second");
    EXPECT_EQ(find(*window, L"box")->GetUserData(), L"outer");
    EXPECT_EQ(window->GetPaintManager().FindControl(L"none"), nullptr);
}

TEST_F(WindowEvents, AControlRemovedInItsOwnClickIsDeletedAfterTheMessage) {
    auto window = open(kEventsLayout);
    bool aliveInHandler = false;
    window->onNote = [&](TNotifyMsg& msg) {
        if (msg.sType != L"click" || msg.pSender->GetName() != L"b") return;
        // The bar is reached through its IContainer interface, because Remove is a container
        // operation.
        auto* bar = static_cast<IContainerUI*>(find(*window, L"bar")->GetInterface(L"IContainer"));
        ASSERT_TRUE(bar->Remove(msg.pSender));
        // True only if b had not yet been deleted when Remove returned inside the click handler.
        aliveInHandler = journalOf({"deleted"}).empty();
        EXPECT_EQ(window->GetPaintManager().FindControl(L"b"), nullptr) << "the name goes at once";
    };
    clickOn(*window, L"b");
    EXPECT_TRUE(aliveInHandler);
    // The deletion happens once the click's message is done, and exactly once.
    EXPECT_EQ(journalOf({"deleted"}), Lines{"deleted b"});
    // The spacer moved into b's place at the next layout.
    EXPECT_EQ(find(*window, L"a")->GetPos(), (SkinRect{0, 0, 100, 40}));
}

TEST_F(WindowEvents, ALayoutThatCannotBeLoadedEndsTheProcessWithCodeOne) {
    // In the threadsafe style the child process re-runs the test binary up to this point instead
    // of forking the running process. This matters when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The single-quoted attribute value makes the layout fail to parse. The process must exit with
    // code 1, and its stderr must match the pattern, whose escaped dot is literal.
    EXPECT_EXIT(
        {
            TestWindow window(LR"(<Window size="10,10"><Control name='single'/></Window>)");
            window.Create(nullptr, L"broken", wndstyle::kPopup, 0);
        },
        ::testing::ExitedWithCode(1), "SkinUI: load resource errr\\. location:.* msg:Expected attribute value");
}

}  // namespace

namespace {

using namespace toolkit_test;

using WindowFrame = HeadlessToolkitTest;

// The max and restore buttons swap visibility with each state change, and the roundcorner shape
// must survive a minimise and restore.
TEST_F(WindowFrame, MaximiseAndRestoreButtonsFollowTheWindowState) {
    auto window = open(
        LR"(<Window size="300,200" roundcorner="10,10"><HorizontalLayout height="30">
        <ProbeButton name="maxbtn" width="30"/>
        <ProbeButton name="restorebtn" width="30" visible="false"/>
        <ProbeButton name="minbtn" width="30"/>
      </HorizontalLayout></Window>)");
    CControlUI* maxButton = find(*window, L"maxbtn");
    CControlUI* restoreButton = find(*window, L"restorebtn");
    EXPECT_FALSE(window->headless().shape().empty()) << "the round corners cut the window";

    // maxbtn and restorebtn act by name here, as closebtn does above.
    clickOn(*window, L"maxbtn");
    EXPECT_EQ(window->GetHWND()->sizeState(), platform::SizeState::Maximized);
    EXPECT_FALSE(maxButton->IsVisible());
    EXPECT_TRUE(restoreButton->IsVisible());

    clickOn(*window, L"restorebtn");
    EXPECT_EQ(window->GetHWND()->sizeState(), platform::SizeState::Restored);
    EXPECT_TRUE(maxButton->IsVisible());
    EXPECT_FALSE(restoreButton->IsVisible());

    clickOn(*window, L"minbtn");
    EXPECT_EQ(window->GetHWND()->sizeState(), platform::SizeState::Minimized);
    // Restoring from minimised goes through the platform window directly, since no button is
    // visible for it.
    window->GetHWND()->restore();
    settle(*window);
    EXPECT_FALSE(window->headless().shape().empty()) << "restored with its round corners";
}

TEST_F(WindowFrame, CenterWindowPlacesTheWindowInTheMiddleOfTheWorkArea) {
    // The work area is set before the window opens so CenterWindow measures against it.
    platform::setHeadlessWorkArea({0, 0, 1024, 768});
    auto window = open(LR"(<Window size="640,400"><Control/></Window>)");
    window->CenterWindow();
    // (1024 - 640) / 2 = 192 and (768 - 400) / 2 = 184, so the bounds are 192,184 to 832,584.
    EXPECT_EQ(window->GetHWND()->bounds(), (platform::Rect{192, 184, 832, 584}));
    // Larger than the work area: kept at its top-left corner.
    window->ResizeClient(2000, 1000);
    window->CenterWindow();
    EXPECT_EQ(window->GetHWND()->bounds().left, 0);
    EXPECT_EQ(window->GetHWND()->bounds().top, 0);
}

}  // namespace

namespace {

using namespace toolkit_test;

using ControlTimers = HeadlessToolkitTest;

// Platform ids run modulo 255 from 17: after 254 the counter comes round to ids that running timers hold.
// A new timer must not take over one of them (it would restart it and its ticks would go to the old owner).
TEST_F(ControlTimers, PlatformIdsThatComeRoundSkipRunningTimers) {
    auto window = open(kEventsLayout);
    CPaintManagerUI& pm = window->GetPaintManager();
    CControlUI* a = find(*window, L"a");
    CControlUI* b = find(*window, L"b");
    for (uint32_t id = 1; id <= 10; ++id) ASSERT_TRUE(pm.SetTimer(a, id, 100000));  // platform ids 17..26
    for (int i = 0; i < 244; ++i) {  // 27..254, then 1..16: the next id would be 17 again
        ASSERT_TRUE(pm.SetTimer(b, 1, 100000));
        // Killing b's only timer each round means b holds at most one id while the counter keeps
        // advancing.
        pm.KillTimer(b);
    }
    // This is the first allocation after the wrap. a still holds 17..26, so the new timer must
    // land past them.
    ASSERT_TRUE(pm.SetTimer(b, 99, 10));
    ASSERT_TRUE(testing_support::runUiUntil([&] { return !notesOf(*window, {"timer"}).empty(); }, 10000));
    EXPECT_EQ(notesOf(*window, {"timer"}).front(), "timer b");
    EXPECT_EQ(window->messages.back().wParam, 99);
    // 27 is the first platform id not held by a's ten timers, and the tick goes to b with its own
    // id 99.
    EXPECT_EQ(window->messages.back().lParam, 27);
}

}  // namespace
