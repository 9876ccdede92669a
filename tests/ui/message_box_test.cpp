// The general message box keeps its whole message: a text longer than the layout's one line makes the box
// taller, with the buttons still inside it.
#include <gtest/gtest.h>

#include "skinui/core/paint_manager.h"
#include "ui/message_boxes.h"
#include "ui_fixture.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

// The fixture is given its own name here only so that these tests are grouped under it.
class MessageBox : public MainFrameFixture {};

// A one-line message leaves the box at 266 pixels or less. Longer ones must push the height above
// that, and the label must still fit its whole wrapped text above the button bar.
TEST_F(MessageBox, LongMessagesGrowTheBoxAndStayWhole) {
    struct Case {
        std::wstring content;
        bool grows;
    } cases[] = {
        {L"Please accept protocol", false},
        {L"Failed to download simulator kernel. Download it with your browser?", true},
        {L"A message long enough to need three lines in the box: the network went away while the emulator "
         L"was downloading, please try again",
         true},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(utility::wideToUtf8(c.content));
        // The box is owned by the main window and opens with a single confirm button.
        msg::showMessage(frame->GetHWND(), msg::confirmButton(), L"Error", c.content);
        settle();
        CPaintManagerUI* pm = windowWith(L"msgiconimage");
        ASSERT_NE(pm, nullptr);
        const int height = pm->GetPaintWindow()->bounds().height();
        EXPECT_EQ(height > 266, c.grows) << height;
        const SkinUI::SkinRect root = pm->FindControl(L"rootLayout")->GetPos();
        const SkinUI::SkinRect label = pm->FindControl(L"descriptlabel")->GetPos();
        const SkinUI::SkinRect bar = pm->FindControl(L"bottombar")->GetPos();
        auto* text = pm->FindControl(L"descriptlabel");
        // The label's width is fixed and its height is left open at 1 << 20 pixels, so cy is the
        // height the wrapped message needs.
        const int needed = text->EstimateSize({label.right - label.left, 1 << 20}).cy;
        EXPECT_GE(label.bottom - label.top, needed) << "the message is cut";
        EXPECT_LE(label.bottom, bar.top);
        EXPECT_LE(bar.bottom, root.bottom) << "the buttons fall out of the box";
        // Each box is destroyed before the next case, so windowWith finds only that case's own
        // box.
        pm->GetPaintWindow()->destroy();
        settle();
    }
}

}  // namespace
}  // namespace ui_test
