// The keyboard in a skinned window, on the headless provider: the reading order of the Tab chain, Tab and
// Shift+Tab, Space and Return on buttons and check boxes, the arrows between a box's buttons, Escape and
// the desktop's close pressing "closebtn", the first control of a page, and the focus ring that only
// keyboard use shows.
#include <gtest/gtest.h>

#include "skinui/controls/button.h"
#include "skinui/core/focus_order.h"
#include "skinui/layout/tab_layout.h"
#include "support/skinui/headless_window.h"

namespace {

using namespace toolkit_test;
using Lines = std::vector<std::string>;
using platform::Key;

// ---- reading order as a value ----

struct OrderCase {
    const char* name;
    std::vector<SkinRect> rects;
    bool rtl;
    std::vector<size_t> expected;
};

TEST(ReadingOrder, RowsTopToBottomEachAlongTheReadingDirection) {
    const OrderCase cases[] = {
        {"one row left to right", {{200, 0, 300, 20}, {0, 0, 100, 20}, {100, 0, 200, 20}}, false, {1, 2, 0}},
        {"one row right to left", {{200, 0, 300, 20}, {0, 0, 100, 20}, {100, 0, 200, 20}}, true, {0, 2, 1}},
        {"rows before columns", {{0, 100, 50, 120}, {500, 0, 550, 20}, {0, 0, 50, 20}}, false, {2, 1, 0}},
        // A small check box a few pixels below its taller label's top still reads first.
        {"a check box beside a taller label", {{30, 203, 200, 233}, {12, 209, 30, 227}}, false, {1, 0}},
        // A button lower than the row's first control's middle starts a row of its own.
        {"a lower control starts a new row", {{0, 0, 100, 40}, {200, 30, 300, 60}}, false, {0, 1}},
        {"ties keep the tree order", {{0, 0, 10, 10}, {0, 0, 10, 10}}, false, {0, 1}},
        {"nothing", {}, false, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadingOrder(c.rects, c.rtl), c.expected);
    }
}

// ---- a window ----

// 400 x 200:
//   0                                      360   400
//   +----------------------------------------+-----+ 0
//   | min (36)                        (spacer)| close|
//   +----------------------------------------+-----+ 30
//   | tabs: page "first" (shown) | page "second"     |
//   |   ok (0-100)  opt (100-118)  off (disabled)  gone (hidden)  edit (200-300)
//   |   far: placed outside the window
//   +------------------------------------------------+ 200
const wchar_t kTabOrderLayout[] =
    LR"(<Window size="400,200">
  <VerticalLayout name="root">
    <HorizontalLayout name="bar" height="30">
      <Button name="minbtn" width="36" tooltip="Minimise"/>
      <Control/>
      <Button name="closebtn" width="40" tooltip="Close"/>
    </HorizontalLayout>
    <TabLayout name="tabs">
      <VerticalLayout name="first">
        <HorizontalLayout name="row" height="30">
          <Button name="ok" width="100" text="OK"/>
          <Option name="opt" width="18"/>
          <Button name="off" width="40" text="Off" enabled="false"/>
          <Button name="gone" width="40" text="Gone" visible="false"/>
          <Edit name="edit" width="100"/>
        </HorizontalLayout>
        <Button name="far" float="true" pos="900,0,950,20" text="Far"/>
      </VerticalLayout>
      <VerticalLayout name="second">
        <Control height="40"/>
        <Button name="next" height="30" text="Next"/>
      </VerticalLayout>
    </TabLayout>
  </VerticalLayout>
</Window>)";

class Keyboard : public HeadlessToolkitTest {
protected:
    static std::vector<std::string> names(const std::vector<CControlUI*>& controls) {
        std::vector<std::string> out;
        for (CControlUI* c : controls) out.push_back(narrow(c->GetName()));
        return out;
    }
    static std::string focused(TestWindow& window) {
        CControlUI* f = window.GetPaintManager().GetFocus();
        return f ? narrow(f->GetName()) : "-";
    }
    static void press(TestWindow& window, Key key, uint32_t keyState = 0) {
        window.headless().pressKey(key, keyState);
        settle(window);
    }
    // The colour at a client point of the last paint, as 0xRRGGBB.
    static uint32_t pixel(TestWindow& window, int x, int y) {
        window.GetHWND()->invalidate();
        window.headless().paintNow();
        cairo_surface_t* surface = window.headless().surface();
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
    }
};

TEST_F(Keyboard, TheChainHoldsTheVisibleEnabledTabStopsInTheWindowInReadingOrder) {
    auto window = open(kTabOrderLayout);
    EXPECT_EQ(names(window->GetPaintManager().GetTabOrder()), (Lines{"minbtn", "closebtn", "ok", "opt", "edit"}));
    EXPECT_EQ(names(window->GetPaintManager().GetTabOrder(find(*window, L"first"))), (Lines{"ok", "opt", "edit"}));
}

TEST_F(Keyboard, TheWindowOpensOnThePagesFirstControlAndTabWrapsBothWays) {
    auto window = open(kTabOrderLayout);
    EXPECT_EQ(focused(*window), "ok") << "the first control of the page shown, not of the title bar";
    Lines forward, backward;
    for (int i = 0; i < 5; ++i) {
        press(*window, Key::Tab);
        forward.push_back(focused(*window));
    }
    EXPECT_EQ(forward, (Lines{"opt", "edit", "minbtn", "closebtn", "ok"}));
    for (int i = 0; i < 5; ++i) {
        press(*window, Key::Tab, platform::keystate::Shift);
        backward.push_back(focused(*window));
    }
    EXPECT_EQ(backward, (Lines{"closebtn", "minbtn", "edit", "opt", "ok"}));
    EXPECT_EQ(notesOf(*window, {"click", "selectchanged"}), Lines{}) << "moving presses nothing";
}

TEST_F(Keyboard, APageShownTakesTheFocusToItsFirstControl) {
    auto window = open(kTabOrderLayout);
    // The focused control hidden (a row switched for another): Tab starts again at the page, not the title.
    find(*window, L"ok")->SetVisible(false);
    ASSERT_EQ(focused(*window), "-");
    press(*window, Key::Tab);
    EXPECT_EQ(focused(*window), "opt");
    find(*window, L"ok")->SetVisible(true);
    // The same when the focused control's row is hidden around it.
    window->GetPaintManager().SetFocus(find(*window, L"minbtn"));
    find(*window, L"bar")->SetVisible(false);
    press(*window, Key::Tab);
    EXPECT_EQ(focused(*window), "ok");
    find(*window, L"bar")->SetVisible(true);
    auto* tabs = static_cast<CTabLayoutUI*>(find(*window, L"tabs"));
    tabs->SelectItem(1);
    settle(*window);
    EXPECT_EQ(focused(*window), "next");
    press(*window, Key::Tab);
    EXPECT_EQ(focused(*window), "minbtn") << "the other page's controls are hidden";
}

TEST_F(Keyboard, SpaceAndReturnPressButtonsAndTickCheckBoxes) {
    auto window = open(kTabOrderLayout);
    press(*window, Key::Space);
    press(*window, Key::Return);
    EXPECT_EQ(notesOf(*window, {"click"}), (Lines{"click ok", "click ok"}));
    window->notes.clear();
    auto* opt = static_cast<COptionUI*>(find(*window, L"opt"));
    const bool before = opt->IsSelected();
    press(*window, Key::Tab);
    press(*window, Key::Space);
    EXPECT_NE(opt->IsSelected(), before);
    press(*window, Key::Space);
    EXPECT_EQ(opt->IsSelected(), before);
    EXPECT_EQ(notesOf(*window, {"selectchanged"}), (Lines{"selectchanged opt", "selectchanged opt"}));
    // A layout may keep a button off the keyboard.
    find(*window, L"ok")->SetAttribute(L"keyboard", L"false");
    EXPECT_EQ(names(window->GetPaintManager().GetTabOrder(find(*window, L"first"))), (Lines{"opt", "edit"}));
}

TEST_F(Keyboard, LeftAndRightMoveBetweenButtonsOfOneRowAndStopAtItsEnds) {
    auto window = open(kTabOrderLayout);
    press(*window, Key::Right);
    EXPECT_EQ(focused(*window), "opt");
    press(*window, Key::Right);
    EXPECT_EQ(focused(*window), "edit");
    press(*window, Key::Tab);  // minbtn, in the title bar
    press(*window, Key::Left);
    EXPECT_EQ(focused(*window), "minbtn") << "the row's first control";
    press(*window, Key::Right);
    EXPECT_EQ(focused(*window), "closebtn");
    press(*window, Key::Right);
    EXPECT_EQ(focused(*window), "closebtn");
}

TEST_F(Keyboard, EscapeAndTheDesktopsClosePressTheCloseButton) {
    struct Case {
        const char* way;
        bool windowEnabled;
        bool pressed;
    } cases[] = {{"escape", true, true}, {"desktop", true, true}, {"desktop", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.windowEnabled ? "" : ", window disabled"));
        auto window = open(kTabOrderLayout);
        window->GetHWND()->setEnabled(c.windowEnabled);
        if (std::string(c.way) == "escape") {
            window->headless().pressKey(Key::Escape);
        } else {
            window->headless().requestClose();
        }
        settle(*window);
        EXPECT_EQ(notesOf(*window, {"click"}), c.pressed ? Lines{"click closebtn"} : Lines{});
        // The base's own close button closes with 1: the window is gone once pressed, kept otherwise.
        EXPECT_EQ(window->finalSeen, c.pressed);
        if (c.pressed) {
            EXPECT_EQ(window->GetCloseCode(), 1);
        }
    }
}

TEST_F(Keyboard, TheFocusRingShowsAfterKeyboardUseUntilTheNextClick) {
    auto window = open(
        LR"(<Window size="200,100">
  <VerticalLayout bkcolor="#FF101B36">
    <Control height="40"/>
    <HorizontalLayout name="row" height="20"><Control width="40"/><Button name="a" width="60" bkcolor="#FFF4C51C"/>
      <Control width="20"/><Button name="b" width="60" bkcolor="#FFF4C51C"/></HorizontalLayout>
  </VerticalLayout>
</Window>)");
    EXPECT_EQ(focused(*window), "-") << "a window without pages waits for the first Tab";
    press(*window, Key::Tab);
    EXPECT_EQ(focused(*window), "a");
    // 3 px left of a's outline lies in the ring's middle; its middle row is y 50.
    const uint32_t navy = 0x101B36;
    EXPECT_NE(pixel(*window, 37, 50), navy) << "the ring around a";
    clickOn(*window, L"a");
    EXPECT_EQ(pixel(*window, 37, 50), navy) << "a click hides the ring, the focus stays";
    EXPECT_EQ(focused(*window), "a");
    press(*window, Key::Tab);
    ASSERT_EQ(focused(*window), "b");
    EXPECT_EQ(pixel(*window, 37, 50), navy) << "the ring left a";
    const uint32_t ring = pixel(*window, 117, 50);
    EXPECT_GT(ring & 0xFF, 0xC0u) << std::hex << ring << ": a light ring around b on the navy";
    EXPECT_GT((ring >> 16) & 0xFF, 0xC0u) << std::hex << ring;
    EXPECT_EQ(pixel(*window, 120, 50) & 0xFFFFFF, 0xF4C51Cu) << "the button itself is not painted over";
    clickOn(*window, L"a");
    EXPECT_EQ(pixel(*window, 37, 50), navy) << "a click hides the ring";
    EXPECT_EQ(pixel(*window, 117, 50), navy);
    // A focused container (a page waiting to hand the focus on) is no control to ring.
    press(*window, Key::Tab);
    window->GetPaintManager().SetFocus(find(*window, L"row"));
    ASSERT_TRUE(window->GetPaintManager().IsFocusVisible());
    EXPECT_EQ(pixel(*window, 0, 37), navy);
}

}  // namespace
