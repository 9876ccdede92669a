// Each state picture of the controls that have them ("normalimage", "hotimage", "pushedimage" ...) shows in
// its own state: every picture of a control is a different solid colour, and the window is driven into one
// state at a time by name.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "skinui/controls/button.h"
#include "skinui/render/render_image.h"
#include "support/skinui/headless_window.h"
#include "support/skinui/pixels.h"
#include "support/test_env.h"
#include "utility/text_codec.h"

namespace {

using namespace toolkit_test;

// Picture file -> its colour (opaque 0xAARRGGBB).
const std::pair<const char*, uint32_t> kPictures[] = {
    {"normal.png", 0xFF808080},  {"hot.png", 0xFFE02020},      {"pushed.png", 0xFF20C020},
    {"focused.png", 0xFF2040E0}, {"disabled.png", 0xFF202020}, {"selected.png", 0xFFE0E020},
    {"selhot.png", 0xFFE020E0},  {"seldis.png", 0xFF20E0E0},   {"standard.png", 0},
};

// The standard image: four pictures side by side (normal, hot, pushed or focused, disabled).
const uint32_t kStandardParts[4] = {0xFF604020, 0xFFA06040, 0xFF406080, 0xFF204060};

const wchar_t kStateImagesLayout[] =
    LR"(<Window size="420,200">
  <VerticalLayout>
    <HorizontalLayout height="40">
      <Button name="button" width="100" keyboard="true" normalimage="normal.png" hotimage="hot.png" pushedimage="pushed.png" focusedimage="focused.png" disabledimage="disabled.png"/>
      <Button name="strip" width="100" keyboard="true" standardimage="standard.png"/>
      <Option name="option" width="100" normalimage="normal.png" hotimage="hot.png" selectedimage="selected.png" selectedhotimage="selhot.png" selecteddisabledimage="seldis.png"/>
      <Control/>
    </HorizontalLayout>
    <HorizontalLayout height="40">
      <Edit name="edit" width="100" normalimage="normal.png" hotimage="hot.png" focusedimage="focused.png" disabledimage="disabled.png"/>
      <Edit name="edit-strip" width="100" standardimage="standard.png"/>
      <Combo name="combo" width="100" normalimage="normal.png" hotimage="hot.png" pushedimage="pushed.png" focusedimage="focused.png" disabledimage="disabled.png">
        <ListLabelElement text="one"/>
      </Combo>
      <Control/>
    </HorizontalLayout>
    <Control/>
  </VerticalLayout>
</Window>)";

// The states `enter` can drive a control into. The three Selected states also tick an option
// before the rest of the state is applied.
enum class ControlState { Normal, Hot, Pushed, Focused, Disabled, Selected, SelectedHot, SelectedDisabled };

// One parameterised case. `name` is the test suffix and what `PrintTo` shows, `control` is a
// layout name, and `color` is the expected pixel as 0xAARRGGBB.
struct StateCase {
    const char* name;
    const wchar_t* control;
    ControlState state;
    uint32_t color;
};

// Makes gtest print a case by its name rather than by its bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Before each case, `SetUp` writes every picture into a temporary directory and points the skin
// resources there. Afterwards, `TearDown` resets the skin resources and clears the shared image
// table, so no resource path or loaded picture carries into the next case.
class StateImages : public HeadlessToolkitTest, public ::testing::WithParamInterface<StateCase> {
protected:
    void SetUp() override {
        HeadlessToolkitTest::SetUp();
        // A colour of 0 marks the standard picture, which gets the four `kStandardParts` side by
        // side (32 x 8 pixels). Every other file gets one colour (8 x 8).
        for (const auto& [file, color] : kPictures) {
            writePicture(file, color ? std::vector<uint32_t>{color}
                                     : std::vector<uint32_t>(std::begin(kStandardParts), std::end(kStandardParts)));
        }
        // Set after the files are written, so the bare file names in the layout resolve inside the
        // temporary directory.
        CPaintManagerUI::SetResourcePath(utility::utf8ToWide(temp_.path()));
    }
    void TearDown() override {
        CPaintManagerUI::ResetSkinResources();
        CImageTable::Shared().Clear();
    }

    // A picture of 8 x 8 pixels per colour, the colours side by side.
    void writePicture(const std::string& file, const std::vector<uint32_t>& colors) {
        // The width is 8 pixels per colour: one colour gives 8 x 8, and the four parts of the
        // standard picture give 32 x 8.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8 * int(colors.size()), 8);
        cairo_t* cr = cairo_create(s);
        for (size_t i = 0; i < colors.size(); ++i) {
            uint32_t c = colors[i];
            // Splits 0xAARRGGBB into red, green and blue from 0 to 1, leaving out alpha because
            // `set_source_rgb` paints opaque. For example, 0xFFE02020 gives 224/255, 32/255 and
            // 32/255.
            cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
            // Colour i fills columns 8i to 8i+7 across all 8 rows.
            cairo_rectangle(cr, 8.0 * double(i), 0, 8, 8);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        // Fails the test if the PNG cannot be written to the file in the temporary directory.
        ASSERT_EQ(cairo_surface_write_to_png(s, temp_.file(file).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }

    void enter(TestWindow& window, const std::wstring& name, ControlState state) {
        CControlUI* control = find(window, name);
        ASSERT_NE(control, nullptr);
        // Yields null for anything but an option. Only the selected states require an option, and
        // that is asserted just below.
        auto* option = dynamic_cast<COptionUI*>(control);
        if (state == ControlState::Selected || state == ControlState::SelectedHot || state == ControlState::SelectedDisabled) {
            ASSERT_NE(option, nullptr);
            // Selecting comes first, so SelectedHot and SelectedDisabled combine a ticked option
            // with hovering or with being disabled.
            option->Selected(true, false);
        }
        // The centre feeds the Pushed case, which moves onto the control and presses the left
        // button without releasing it, so the control is still held down when its pixel is read.
        platform::Point centre = centreOf(window, name);
        switch (state) {
            case ControlState::Hot:
            // Normal and Selected reach the default branch: nothing is done beyond the selection
            // above.
            case ControlState::SelectedHot: moveTo(window, name); break;
            case ControlState::Pushed:
                window.headless().mouseMove(centre.x, centre.y);
                window.headless().mouseDown(platform::MouseButton::Left, centre.x, centre.y);
                break;
            case ControlState::Focused: window.GetPaintManager().SetFocus(control); break;
            case ControlState::Disabled:
            case ControlState::SelectedDisabled: control->SetEnabled(false); break;
            default: break;
        }
        settle(window);
    }

    // Returns the raw ARGB32 word at p from the headless surface. The flush makes cairo's pending
    // drawing reach memory first. Cairo keeps premultiplied native-endian words, which equal the
    // plain 0xAARRGGBB colour because every picture is opaque.
    static uint32_t pixelAt(TestWindow& window, platform::Point p) {
        cairo_surface_t* s = window.headless().surface();
        cairo_surface_flush(s);
        // Rows lie `stride` bytes apart, and the stride may exceed 4 x width, so the row start
        // uses the stride while `p.x` indexes 32-bit pixels.
        const unsigned char* row = cairo_image_surface_get_data(s) + p.y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[p.x];
    }

    // The directory that holds the pictures written in `SetUp`.
    testing_support::TempDir temp_;
};

TEST_P(StateImages, ShowsThePictureOfTheState) {
    auto window = open(kStateImagesLayout);
    enter(*window, GetParam().control, GetParam().state);
    // The centre, off the edit's caret.
    platform::Point centre = centreOf(*window, GetParam().control);
    // Reads 20 px right of the centre, still inside the 100 px wide control. For the button at x 0
    // to 100 of the first 40 px row, that is about (70, 20). Comparing through `hex` makes a
    // mismatch print in hex.
    EXPECT_EQ(hex(pixelAt(*window, {centre.x + 20, centre.y})), hex(GetParam().color));
}

// Strip cases take `kStandardParts` by index: normal 0, hot 1, pushed or focused 2, disabled 3. So
// EditStripFocused expects part 2, and ComboOpen drives the Pushed state.
const StateCase kCases[] = {
    {"ButtonNormal", L"button", ControlState::Normal, 0xFF808080},
    {"ButtonHot", L"button", ControlState::Hot, 0xFFE02020},
    {"ButtonPushed", L"button", ControlState::Pushed, 0xFF20C020},
    {"ButtonFocused", L"button", ControlState::Focused, 0xFF2040E0},
    {"ButtonDisabled", L"button", ControlState::Disabled, 0xFF202020},
    {"StandardStripNormal", L"strip", ControlState::Normal, kStandardParts[0]},
    {"StandardStripHot", L"strip", ControlState::Hot, kStandardParts[1]},
    {"StandardStripPushed", L"strip", ControlState::Pushed, kStandardParts[2]},
    {"StandardStripDisabled", L"strip", ControlState::Disabled, kStandardParts[3]},
    {"OptionNormal", L"option", ControlState::Normal, 0xFF808080},
    {"OptionHot", L"option", ControlState::Hot, 0xFFE02020},
    {"OptionSelected", L"option", ControlState::Selected, 0xFFE0E020},
    {"OptionSelectedHot", L"option", ControlState::SelectedHot, 0xFFE020E0},
    {"OptionSelectedDisabled", L"option", ControlState::SelectedDisabled, 0xFF20E0E0},
    {"EditNormal", L"edit", ControlState::Normal, 0xFF808080},
    {"EditHot", L"edit", ControlState::Hot, 0xFFE02020},
    {"EditFocused", L"edit", ControlState::Focused, 0xFF2040E0},
    {"EditDisabled", L"edit", ControlState::Disabled, 0xFF202020},
    {"EditStripNormal", L"edit-strip", ControlState::Normal, kStandardParts[0]},
    {"EditStripHot", L"edit-strip", ControlState::Hot, kStandardParts[1]},
    {"EditStripFocused", L"edit-strip", ControlState::Focused, kStandardParts[2]},
    {"EditStripDisabled", L"edit-strip", ControlState::Disabled, kStandardParts[3]},
    {"ComboNormal", L"combo", ControlState::Normal, 0xFF808080},
    {"ComboHot", L"combo", ControlState::Hot, 0xFFE02020},
    {"ComboOpen", L"combo", ControlState::Pushed, 0xFF20C020},
    {"ComboFocused", L"combo", ControlState::Focused, 0xFF2040E0},
    {"ComboDisabled", L"combo", ControlState::Disabled, 0xFF202020},
};

// Each case's name becomes its test suffix, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Controls, StateImages, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
