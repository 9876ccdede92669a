// The pointer state machine alone, against a host that writes down what it is asked and sent: messages
// ("MouseEnter 10,50 +L", the letters are the key state), requests to the platform ("grab", "cursor
// SizeWE", "move-drag 50,20") and hover timers ("timer+ 300", "timer-"), all in one log.
#include "platform/window_pointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "window_recorder.h"

namespace {

using namespace platform;
using Lines = std::vector<std::string>;

// Any cursor outside the five listed logs as "other".
const char* cursorName(Cursor c) {
    switch (c) {
        case Cursor::Arrow: return "Arrow";
        case Cursor::SizeWE: return "SizeWE";
        case Cursor::SizeNS: return "SizeNS";
        case Cursor::SizeNWSE: return "SizeNWSE";
        case Cursor::SizeNESW: return "SizeNESW";
        default: return "other";
    }
}

// Letters follow this fixed order, not the bit order: Left with Shift gives " +LS". No bits give
// an empty text, so a line without keys ends at its point.
std::string keysOf(uint32_t keyState) {
    std::string s;
    if (keyState & keystate::LeftButton) s += 'L';
    if (keyState & keystate::MiddleButton) s += 'M';
    if (keyState & keystate::RightButton) s += 'R';
    if (keyState & keystate::Shift) s += 'S';
    if (keyState & keystate::Control) s += 'C';
    if (keyState & keystate::Alt) s += 'A';
    return s.empty() ? "" : " +" + s;
}

std::string pointText(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A 200 x 100 window: the caption is the band above y 20, the 4 pixels along the other edges resize.
HitArea framed(Point p) {
    // Bottom corners are tested before the sides, and the sides before the caption, so (1, 98) is
    // BottomLeft and (1, 10) is Left. No top band resizes, so any y below 20 between the side
    // strips is caption.
    const bool left = p.x < 4, right = p.x >= 196, bottom = p.y >= 96;
    if (bottom && left) return HitArea::BottomLeft;
    if (bottom && right) return HitArea::BottomRight;
    if (left) return HitArea::Left;
    if (right) return HitArea::Right;
    if (bottom) return HitArea::Bottom;
    if (p.y < 20) return HitArea::Caption;
    return HitArea::Client;
}

// Implements PointerHost by appending every message and platform request to one log in call order.
// A case's expected lines therefore also fix the order of messages against cursor, grab, drag and
// timer requests.
class RecordingHost : public PointerHost {
public:
    // Knobs of the window.
    std::function<HitArea(Point)> hit = framed;
    bool resizable = true;
    bool accepting = true;
    std::set<Message> handled;                          // messages the handler says it handled
    std::set<Message> destroyingMessages;               // the handler destroys the window when it gets one
    std::function<void(const WindowEvent&)> onMessage;  // runs inside the message, before it is answered

    // Set by the tests so the host can call messageDone; the deletion test leaves it null.
    WindowPointer* machine = nullptr;
    Lines log;
    bool destroyed = false;
    // Live timers by handle. Handles count up from 1 and are never reused, so the last entry is
    // the newest.
    std::map<uint64_t, std::function<void()>> timers;

    // The most recent timer's tick, as the main loop would run it.
    void fireTimer() {
        ASSERT_FALSE(timers.empty()) << "no timer to fire";
        // Copied out so a tick that removes its own timer erases the map entry without destroying
        // the function being run.
        std::function<void()> tick = timers.rbegin()->second;
        tick();
    }

    bool sendPointerMessage(WindowEvent& e) override {
        // Once destroyed, messages are neither logged nor counted as handled.
        if (destroyed) return false;
        std::string line = window_test::describe(e);
        // Only these two get the point appended here, giving lines like "SetCursor 50,50" and
        // "CaptureLost 50,50".
        if (e.message == Message::SetCursor || e.message == Message::CaptureLost) line += " " + pointText(e.point);
        log.push_back(line + keysOf(e.keyState));
        // depth_ is raised around the handler, so handlingMessage() is true while onMessage runs
        // and messageDone follows only the outermost message.
        ++depth_;
        if (onMessage) onMessage(e);
        if (destroyingMessages.count(e.message)) destroyed = true;
        --depth_;
        // What the window does after each outermost message.
        if (depth_ == 0 && machine && !destroyed) machine->messageDone();
        // The answer is whether the message is in handled; an unhandled RButtonUp is followed by
        // ContextMenu, a handled one is not.
        return handled.count(e.message) > 0;
    }
    bool windowDestroyed() const override { return destroyed; }
    bool handlingMessage() const override { return depth_ > 0; }
    // A destroyed window stops accepting input, whatever accepting says.
    bool acceptsInput() const override { return accepting && !destroyed; }
    Rect clientArea() const override { return Rect{0, 0, 200, 100}; }
    HitArea hitTest(Point p) override { return hit(p); }
    bool canResize() const override { return resizable; }
    void setCursor(Cursor cursor) override { log.push_back(std::string("cursor ") + cursorName(cursor)); }
    // Every grab and ungrab succeeds here.
    bool grabPointer(bool grab) override {
        log.push_back(grab ? "grab" : "ungrab");
        return true;
    }
    void beginMoveDrag(MouseButton, Point p, uint32_t) override { log.push_back("move-drag " + pointText(p)); }
    void beginResizeDrag(HitArea, MouseButton, Point p, uint32_t) override {
        log.push_back("resize-drag " + pointText(p));
    }
    // These are the limits the double-click cases probe: 400 ms and 4 pixels, both met exactly in
    // AtTheLimits.
    uint32_t doubleClickTime() const override { return 400; }
    int doubleClickDistance() const override { return 4; }
    // The period is logged so the hover cases can see how long the machine asked to wait.
    uint64_t addTimer(uint32_t periodMs, std::function<void()> tick) override {
        log.push_back("timer+ " + std::to_string(periodMs));
        timers[++lastTimer_] = std::move(tick);
        return lastTimer_;
    }
    void removeTimer(uint64_t handle) override {
        log.push_back("timer-");
        timers.erase(handle);
    }

private:
    int depth_ = 0;
    uint64_t lastTimer_ = 0;
};

// Input shorthands; times are the event clock in ms.
using Step = std::function<void(WindowPointer&)>;
Step move(int x, int y, uint32_t keys = 0) {
    return [=](WindowPointer& m) { m.motion({x, y}, keys); };
}
Step press(int x, int y, uint32_t time = 0, MouseButton b = MouseButton::Left, uint32_t keys = 0) {
    return [=](WindowPointer& m) { m.button(b, true, {x, y}, keys, time); };
}
// Releases always carry time 0, so only press times feed the double-click clock.
Step release(int x, int y, MouseButton b = MouseButton::Left, uint32_t keys = 0) {
    return [=](WindowPointer& m) { m.button(b, false, {x, y}, keys, 0); };
}
// A crossing without a point, such as a leave, defaults to (-1, -1).
Step cross(bool enter, Crossing mode, int x = -1, int y = -1) {
    return [=](WindowPointer& m) { m.crossing(enter, mode, {x, y}, 0); };
}
Step capture() {
    return [](WindowPointer& m) { m.setCapture(); };
}
Step uncapture() {
    return [](WindowPointer& m) { m.releaseCapture(); };
}

// One table row: optional host setup, the inputs in order, and the whole log they must produce.
struct MachineCase {
    const char* name;
    std::function<void(RecordingHost&)> setUp;  // may be null
    std::vector<Step> steps;
    Lines expected;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const MachineCase& c, std::ostream* os) { *os << c.name; }

class PointerMachine : public ::testing::TestWithParam<MachineCase> {};

TEST_P(PointerMachine, SendsTheMessagesAndRequestsOfTheInput) {
    RecordingHost host;
    // The second argument enables double clicks; DoubleClicks passes false for
    // WindowWithoutDoubleClicks.
    WindowPointer machine(host, true);
    // Set before setUp, so a setUp lambda can reach the machine through h.machine.
    host.machine = &machine;
    if (GetParam().setUp) GetParam().setUp(host);
    for (const Step& step : GetParam().steps) step(machine);
    EXPECT_EQ(host.log, GetParam().expected);
}

// The client area asks the handler with SetCursor and sets the arrow only if that is unhandled.
// Caption and edges set the cursor without asking, and edges get a sizing cursor only on a
// resizable window. While a button is held or the pointer is captured, no cursor is set at all.
const MachineCase kCursorCases[] = {
    {"ClientAreaLeftToTheHandler",
     nullptr,
     {move(50, 50)},
     {"MouseEnter 50,50", "SetCursor 50,50", "cursor Arrow", "MouseMove 50,50"}},
    {"ClientAreaTheHandlerShapes",
     [](RecordingHost& h) { h.handled = {Message::SetCursor}; },
     {move(50, 50)},
     {"MouseEnter 50,50", "SetCursor 50,50", "MouseMove 50,50"}},
    {"CaptionIsAnArrowWithoutAsking", nullptr, {move(50, 10)}, {"MouseEnter 50,10", "cursor Arrow", "MouseMove 50,10"}},
    {"SideEdge", nullptr, {move(1, 50)}, {"MouseEnter 1,50", "cursor SizeWE", "MouseMove 1,50"}},
    {"BottomEdge", nullptr, {move(50, 98)}, {"MouseEnter 50,98", "cursor SizeNS", "MouseMove 50,98"}},
    {"Corners",
     nullptr,
     {move(1, 98), move(198, 98)},
     {"MouseEnter 1,98", "cursor SizeNESW", "MouseMove 1,98", "cursor SizeNWSE", "MouseMove 198,98"}},
    {"EdgeOfAWindowThatCannotResize",
     [](RecordingHost& h) { h.resizable = false; },
     {move(1, 50)},
     {"MouseEnter 1,50", "cursor Arrow", "MouseMove 1,50"}},
    {"NoCursorWhileAButtonIsHeld",
     nullptr,
     {press(50, 50), move(1, 50)},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L", "MouseMove 1,50 +L"}},
    {"NoCursorWhileCaptured", nullptr, {capture(), move(1, 50)}, {"grab", "MouseEnter 1,50", "MouseMove 1,50"}},
};
// The generator names each test after its case, so names must be unique within a table.
INSTANTIATE_TEST_SUITE_P(Cursor, PointerMachine, ::testing::ValuesIn(kCursorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A left press on the caption or an edge hands over to the platform's move or resize drag and
// sends nothing, not even MouseEnter, and its release sends nothing either. A right or middle
// press, a press while captured or while another button is held, and an edge press on a fixed
// window are plain clicks. The key letters show that buttons come from the machine's own count of
// held buttons, not the bits passed in, while modifiers pass through.
const MachineCase kPressCases[] = {
    {"OnTheCaptionMovesTheWindowAndItsReleaseIsNotOurs",
     nullptr,
     {press(50, 10, 5), release(50, 10)},
     {"move-drag 50,10"}},
    {"OnAnEdgeResizes", nullptr, {press(198, 98)}, {"resize-drag 198,98"}},
    {"OnTheEdgeOfAFixedWindowIsAClick",
     [](RecordingHost& h) { h.resizable = false; },
     {press(1, 50), release(1, 50)},
     {"MouseEnter 1,50", "LButtonDown 1,50 +L", "LButtonUp 1,50"}},
    {"OnTheCaptionWhileCapturedIsAClick",
     nullptr,
     {capture(), press(50, 10)},
     {"grab", "MouseEnter 50,10", "LButtonDown 50,10 +L"}},
    {"SecondButtonOnTheCaptionWhileTheFirstIsHeld",
     nullptr,
     {press(50, 50, 0, MouseButton::Right), press(50, 10)},
     {"MouseEnter 50,50", "RButtonDown 50,50 +R", "LButtonDown 50,10 +LR"}},
    {"RightButtonOnTheCaptionIsAClick",
     nullptr,
     {press(50, 10, 0, MouseButton::Right)},
     {"MouseEnter 50,10", "RButtonDown 50,10 +R"}},
    {"ModifiersTravelButtonsComeFromTheCount",
     nullptr,
     {press(50, 50, 0, MouseButton::Left, keystate::Shift | keystate::RightButton),
      release(50, 50, MouseButton::Left, keystate::Control | keystate::LeftButton)},
     {"MouseEnter 50,50 +S", "LButtonDown 50,50 +LS", "LButtonUp 50,50 +C"}},
    {"UnhandledRightReleaseAsksForTheMenu",
     nullptr,
     {press(50, 50, 0, MouseButton::Right), release(50, 50, MouseButton::Right)},
     {"MouseEnter 50,50", "RButtonDown 50,50 +R", "RButtonUp 50,50", "ContextMenu 50,50"}},
    {"HandledRightReleaseDoesNot",
     [](RecordingHost& h) { h.handled = {Message::RButtonUp}; },
     {press(50, 50, 0, MouseButton::Right), release(50, 50, MouseButton::Right)},
     {"MouseEnter 50,50", "RButtonDown 50,50 +R", "RButtonUp 50,50"}},
    {"MiddleButton",
     nullptr,
     {press(50, 50, 0, MouseButton::Middle), release(50, 50, MouseButton::Middle)},
     {"MouseEnter 50,50", "MButtonDown 50,50 +M", "MButtonUp 50,50"}},
};
INSTANTIATE_TEST_SUITE_P(Press, PointerMachine, ::testing::ValuesIn(kPressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the presses: the first click of each pair at time 1000 and (40, 50).
Lines pressesOf(const Lines& log) {
    Lines out;
    for (const std::string& line : log) {
        // rfind at 0 is a prefix test; the prefix matches both LButtonDown and LButtonDblClk, so
        // the kind of each press is what gets compared.
        if (line.rfind("LButtonD", 0) == 0) out.push_back(line);
    }
    return out;
}

struct ClickCase {
    const char* name;
    bool doubleClicks;
    std::vector<Step> steps;
    Lines presses;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class DoubleClicks : public ::testing::TestWithParam<ClickCase> {};

// No setUp runs here, so the framed hit test stays and a press with y below 20 is a caption drag.
TEST_P(DoubleClicks, CountOnlyCloseInTimeAndPlace) {
    RecordingHost host;
    WindowPointer machine(host, GetParam().doubleClicks);
    host.machine = &machine;
    for (const Step& step : GetParam().steps) step(machine);
    EXPECT_EQ(pressesOf(host.log), GetParam().presses);
}

// The limits are inclusive: 400 ms later and 4 pixels off on each axis still doubles, while 401 ms
// or 5 pixels does not. The clock wraps at 32 bits: 0x40 after 0xFFFFFF00 is 0x140, or 320 ms,
// which is within the limit. A double click is not extended into a triple, and an intervening
// caption press resets the pair.
const ClickCase kClickCases[] = {
    {"AtTheLimits",
     true,
     {press(40, 50, 1000), release(40, 50), press(44, 46, 1400), release(44, 46)},
     {"LButtonDown 40,50 +L", "LButtonDblClk 44,46 +L"}},
    {"TooLate",
     true,
     {press(40, 50, 1000), release(40, 50), press(40, 50, 1401)},
     {"LButtonDown 40,50 +L", "LButtonDown 40,50 +L"}},
    {"TooFarAcross",
     true,
     {press(40, 50, 1000), release(40, 50), press(45, 50, 1100)},
     {"LButtonDown 40,50 +L", "LButtonDown 45,50 +L"}},
    {"TooFarDown",
     true,
     {press(40, 50, 1000), release(40, 50), press(40, 55, 1100)},
     {"LButtonDown 40,50 +L", "LButtonDown 40,55 +L"}},
    {"AThirdPressStartsOver",
     true,
     {press(40, 50, 1000), release(40, 50), press(40, 50, 1100), release(40, 50), press(40, 50, 1200)},
     {"LButtonDown 40,50 +L", "LButtonDblClk 40,50 +L", "LButtonDown 40,50 +L"}},
    {"ADragInBetweenStartsOver",
     true,
     {press(40, 50, 1000), release(40, 50), press(40, 10, 1100), press(40, 50, 1200)},
     {"LButtonDown 40,50 +L", "LButtonDown 40,50 +L"}},
    {"ClockWrapsAround",
     true,
     {press(40, 50, 0xFFFFFF00u), release(40, 50), press(40, 50, 0x40)},
     {"LButtonDown 40,50 +L", "LButtonDblClk 40,50 +L"}},
    {"WindowWithoutDoubleClicks",
     false,
     {press(40, 50, 1000), release(40, 50), press(40, 50, 1100)},
     {"LButtonDown 40,50 +L", "LButtonDown 40,50 +L"}},
};
INSTANTIATE_TEST_SUITE_P(Pointer, DoubleClicks, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A held button keeps the pointer until the release: MouseLeave is deferred until after the up
// message, and dropped if the pointer comes back first. setCapture without a held button grabs the
// pointer; with one held it does not. A Grab leave while captured sends CaptureLost and ends the
// press, so the later release sends nothing, and crossings caused by our own grab send nothing.
const MachineCase kCaptureCases[] = {
    {"HeldButtonKeepsThePointerUntilTheRelease",
     nullptr,
     {press(50, 50), move(-5, 50), cross(false, Crossing::Normal), release(-5, 50)},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L", "MouseMove -5,50 +L", "LButtonUp -5,50", "MouseLeave -5,50"}},
    {"HeldButtonBackInsideBeforeTheRelease",
     nullptr,
     {press(50, 50), move(-5, 50), cross(false, Crossing::Normal), cross(true, Crossing::Normal, 5, 50),
      release(5, 50)},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L", "MouseMove -5,50 +L", "LButtonUp 5,50"}},
    {"CaptureWithoutAButtonGrabsUntilReleased",
     nullptr,
     {move(50, 50), capture(), move(-20, 50), cross(false, Crossing::Normal), uncapture()},
     {"MouseEnter 50,50", "SetCursor 50,50", "cursor Arrow", "MouseMove 50,50", "grab", "MouseMove -20,50", "ungrab",
      "MouseLeave -20,50"}},
    {"CaptureWhileAButtonIsHeldTakesNoGrab",
     nullptr,
     {press(50, 50), capture(), uncapture()},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L"}},
    {"ReleasedInsideAMessageLeavesAfterIt",
     [](RecordingHost& h) {
         // Runs inside LButtonUp, so the capture ends while a message is being handled, and the
         // MouseLeave must wait until that message is done.
         h.onMessage = [&h](const WindowEvent& e) {
             if (e.message != Message::LButtonUp) return;
             h.machine->releaseCapture();
             h.log.push_back("released");
         };
     },
     {press(50, 50), capture(), move(300, 50), release(300, 50)},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L", "MouseMove 300,50 +L", "LButtonUp 300,50", "released",
      "MouseLeave 300,50"}},
    {"AGrabElsewhereEndsTheCaptureAndThePress",
     nullptr,
     {press(50, 50), capture(), cross(false, Crossing::Grab), release(50, 50)},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L", "CaptureLost 50,50", "MouseLeave 50,50"}},
    {"OurOwnGrabCrossesNothing",
     nullptr,
     {move(50, 50), capture(), cross(false, Crossing::Grab), cross(true, Crossing::Ungrab, 50, 50)},
     {"MouseEnter 50,50", "SetCursor 50,50", "cursor Arrow", "MouseMove 50,50", "grab"}},
    {"ComingBackAfterAGrabElsewhereEnters",
     nullptr,
     {move(50, 50), cross(false, Crossing::Grab), cross(true, Crossing::Grab, 50, 50),
      cross(true, Crossing::Ungrab, 52, 50)},
     {"MouseEnter 50,50", "SetCursor 50,50", "cursor Arrow", "MouseMove 50,50", "MouseLeave 50,50", "MouseEnter 52,50",
      "SetCursor 52,50", "cursor Arrow", "MouseMove 52,50"}},
    {"BrokenGrabLosesTheCaptureAndTheHeldButtons",
     nullptr,
     {press(50, 50), capture(), [](WindowPointer& m) { m.grabBroken(); }, release(50, 50)},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L", "CaptureLost 50,50"}},
    {"BrokenGrabWithoutCaptureSaysNothing",
     nullptr,
     {press(50, 50), [](WindowPointer& m) { m.grabBroken(); }},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L"}},
    {"WheelCarriesHeldButtonsAndModifiers",
     nullptr,
     {press(50, 50),
      [](WindowPointer& m) {
          // Button bits in the keys are dropped and the held Left is added, while modifiers are
          // kept: Alt with Left gives " +LA".
          m.wheel(-120, {50, 50}, keystate::Alt | keystate::MiddleButton);
      },
      [](WindowPointer& m) {
          // A zero delta sends no message; the expected log ends with the first wheel.
          m.wheel(0, {50, 50}, 0);
      }},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L", "MouseWheel -120 50,50 +LA"}},
};
INSTANTIATE_TEST_SUITE_P(Capture, PointerMachine, ::testing::ValuesIn(kCaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Hiding while captured ungrabs and leaves. Disabling mid-press leaves at once and drops the
// pending release, and the next move enters afresh. abandonCapture(true) ungrabs without a message
// and abandonCapture(false) asks the platform for nothing; either way, a later releaseCapture does
// nothing more. Once the handler destroys the window, no later message, cursor, menu or drag
// follows.
const MachineCase kWindowStateCases[] = {
    {"HiddenWhileCaptured",
     nullptr,
     {move(50, 50), capture(), [](WindowPointer& m) { m.windowHidden(); }},
     {"MouseEnter 50,50", "SetCursor 50,50", "cursor Arrow", "MouseMove 50,50", "grab", "ungrab", "MouseLeave 50,50"}},
    {"DisabledMidPress",
     nullptr,
     {press(50, 50), capture(), [](WindowPointer& m) { m.windowDisabled(); }, release(50, 50), move(51, 50)},
     {"MouseEnter 50,50", "LButtonDown 50,50 +L", "MouseLeave 50,50", "MouseEnter 51,50", "SetCursor 51,50",
      "cursor Arrow", "MouseMove 51,50"}},
    {"GoingAwayReleasesOurGrabSilently",
     nullptr,
     {move(50, 50), capture(), [](WindowPointer& m) { m.abandonCapture(true); }, uncapture()},
     {"MouseEnter 50,50", "SetCursor 50,50", "cursor Arrow", "MouseMove 50,50", "grab", "ungrab"}},
    {"GoneOnThePlatformSideAsksNothing",
     nullptr,
     {move(50, 50), capture(), [](WindowPointer& m) { m.abandonCapture(false); }, uncapture()},
     {"MouseEnter 50,50", "SetCursor 50,50", "cursor Arrow", "MouseMove 50,50", "grab"}},
    {"DestroyedByTheEnterHearsNoMore",
     [](RecordingHost& h) { h.destroyingMessages = {Message::MouseEnter}; },
     {move(50, 50)},
     {"MouseEnter 50,50"}},
    {"DestroyedByTheCursorQuestionSetsNoCursor",
     [](RecordingHost& h) { h.destroyingMessages = {Message::SetCursor}; },
     {move(50, 50)},
     {"MouseEnter 50,50", "SetCursor 50,50"}},
    {"DestroyedByTheRightReleaseAsksForNoMenu",
     [](RecordingHost& h) { h.destroyingMessages = {Message::RButtonUp}; },
     {press(50, 50, 0, MouseButton::Right), release(50, 50, MouseButton::Right)},
     {"MouseEnter 50,50", "RButtonDown 50,50 +R", "RButtonUp 50,50"}},
    {"DestroyedByAHitTestStartsNoDrag",
     [](RecordingHost& h) {
         // The hit test itself destroys the window and then reports the caption, yet no move drag
         // may start and nothing at all is logged.
         h.hit = [&h](Point) {
             h.destroyed = true;
             return HitArea::Caption;
         };
     },
     {press(50, 10)},
     {}},
};
INSTANTIATE_TEST_SUITE_P(WindowState, PointerMachine, ::testing::ValuesIn(kWindowStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The handler deletes the window, and the machine with it, while handling one message: nothing more may
// come from the machine, which would be reading freed memory.
struct DeletionCase {
    const char* name;
    // The message whose handler frees the machine.
    Message deletingMessage;
    std::vector<Step> before;  // run first, on a machine that stays
    Step last;                 // the input during which the machine goes
    Lines expected;            // what the input of `last` sent or asked
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

class PointerMachineDeleted : public ::testing::TestWithParam<DeletionCase> {};

TEST_P(PointerMachineDeleted, TouchesNothingAfterwards) {
    // host.machine stays null, so the host never calls messageDone on a freed machine.
    RecordingHost host;
    // Owned by a unique_ptr so the handler can free it in the middle of a call.
    auto machine = std::make_unique<WindowPointer>(host, true);
    for (const Step& step : GetParam().before) step(*machine);
    // Only the output of last is compared.
    host.log.clear();
    host.onMessage = [&](const WindowEvent& e) {
        // Resets the pointer captured by reference, freeing the machine while its method is still
        // running.
        if (e.message == GetParam().deletingMessage) machine.reset();
    };
    GetParam().last(*machine);
    // Shows the deleting message was really sent, so the log comparison tests something.
    EXPECT_EQ(machine, nullptr);
    EXPECT_EQ(host.log, GetParam().expected);
}

// The ContextMenu row moves outside before the release, so both release messages carry (-5, 50).
// The CaptureLost row frees the machine where a MouseLeave would otherwise follow, and the log
// shows it never comes.
const DeletionCase kDeletionCases[] = {
    {"OnEntering", Message::MouseEnter, {}, move(50, 50), {"MouseEnter 50,50"}},
    {"OnTheCursorQuestion", Message::SetCursor, {}, move(50, 50), {"MouseEnter 50,50", "SetCursor 50,50"}},
    {"OnEnteringByAPress", Message::MouseEnter, {}, press(50, 50), {"MouseEnter 50,50"}},
    {"OnTheRightRelease",
     Message::RButtonUp,
     {press(50, 50, 0, MouseButton::Right)},
     release(50, 50, MouseButton::Right),
     {"RButtonUp 50,50"}},
    {"OnTheContextMenu",
     Message::ContextMenu,
     {press(50, 50, 0, MouseButton::Right), move(-5, 50)},
     release(-5, 50, MouseButton::Right),
     {"RButtonUp -5,50", "ContextMenu -5,50"}},
    {"OnTheLostCapture",
     Message::CaptureLost,
     {press(50, 50), capture()},
     cross(false, Crossing::Grab),
     {"CaptureLost 50,50"}},
};
INSTANTIATE_TEST_SUITE_P(Pointer, PointerMachineDeleted, ::testing::ValuesIn(kDeletionCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Hover : public ::testing::Test {
protected:
    // Hooked up so messageDone runs after each outermost message.
    Hover() { host.machine = &machine; }
    // Declared before machine because members are built in declaration order and machine is built
    // from host.
    RecordingHost host;
    WindowPointer machine{host, true};
};

TEST_F(Hover, FiresOnceAfterTheRestWithTheHeldButtons) {
    machine.trackHover(300);  // outside: nothing to wait for
    EXPECT_FALSE(machine.hoverPending());
    machine.motion({30, 60}, 0);
    // The held right button is why the hover line ends in " +R".
    machine.button(MouseButton::Right, true, {30, 60}, 0, 0);
    host.log.clear();
    machine.trackHover(300);
    EXPECT_TRUE(machine.hoverPending());
    // The tick removes its own timer before sending MouseHover and leaves no timer behind.
    host.fireTimer();
    EXPECT_FALSE(machine.hoverPending());
    EXPECT_EQ(host.log, (Lines{"timer+ 300", "timer-", "MouseHover 30,60 +R"}));
    EXPECT_TRUE(host.timers.empty());
}

TEST_F(Hover, ATrembleKeepsTheWaitAndAMoveRestartsIt) {
    machine.motion({30, 60}, 0);
    machine.trackHover(0);  // at least a millisecond
    machine.motion({32, 58}, 0);
    host.log.clear();
    // This move leaves the tremble: the timer restarts, with the same 1 ms period, between the
    // cursor lines and MouseMove.
    machine.motion({33, 58}, 0);
    EXPECT_EQ(host.log, (Lines{"SetCursor 33,58", "cursor Arrow", "timer-", "timer+ 1", "MouseMove 33,58"}));
    host.log.clear();
    host.fireTimer();
    // The hover reports the new resting point, (33, 58).
    EXPECT_EQ(host.log, (Lines{"timer-", "MouseHover 33,58"}));
}

TEST_F(Hover, LeavingOrADragCancelsItAndAWindowNotTakingInputGetsNone) {
    machine.motion({30, 60}, 0);
    machine.trackHover(300);
    // A plain leave cancels the wait.
    machine.crossing(false, Crossing::Normal, {-1, -1}, 0);
    EXPECT_FALSE(machine.hoverPending());
    EXPECT_EQ(host.log.back(), "MouseLeave 30,60");

    machine.motion({30, 60}, 0);
    machine.trackHover(300);
    // A caption press starts a move drag, which also cancels the wait.
    machine.button(MouseButton::Left, true, {50, 10}, 0, 0);
    EXPECT_FALSE(machine.hoverPending());
    EXPECT_EQ(host.log.back(), "move-drag 50,10");

    machine.trackHover(300);
    // The tick is taken directly instead of through fireTimer so it can run after input stops
    // being accepted.
    auto tick = host.timers.rbegin()->second;
    host.accepting = false;
    host.log.clear();
    tick();
    // The tick removes its timer but sends no MouseHover to a window that does not take input.
    EXPECT_EQ(host.log, (Lines{"timer-"}));
}

}  // namespace
