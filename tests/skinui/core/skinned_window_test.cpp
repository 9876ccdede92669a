// What a skinned window takes from its skin beyond the control tree: a layered window's image, margin,
// opacity and input area; a floating control sized by its background picture; the window icon.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <tuple>
#include <utility>

#include "support/skinui/clean_toolkit.h"
#include "support/skinui/headless_window.h"
#include "support/test_env.h"
#include "utility/text_codec.h"

namespace {

using namespace toolkit_test;
using Lines = std::vector<std::string>;

constexpr uint32_t kShadow = 0xFF204060;  // the layered image: opaque, so its pixels are easy to read
constexpr uint32_t kPanel = 0xFFE0C040;   // the root's background

// A picture of `pixel(x, y)` (premultiplied 0xAARRGGBB), written as PNG by Cairo.
void writePng(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = pixel(x, y);
    }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

class SkinnedWindow : public HeadlessToolkitTest {
protected:
    void SetUp() override {
        HeadlessToolkitTest::SetUp();
        resetToolkit();
        CPaintManagerUI::SetResourcePath(utility::utf8ToWide(temp_.path()));
        writePng(temp_.file("shadow.png"), 60, 60, [](int, int) { return kShadow; });
        // Four 30 x 20 states side by side, like a button strip.
        writePng(temp_.file("strip.png"), 120, 20, [](int, int) { return 0xFF808080u; });
        for (int size : {16, 32, 48}) {
            writePng(temp_.file("icon_" + std::to_string(size) + ".png"), size, size, [](int, int) { return kPanel; });
        }
    }
    void TearDown() override { resetToolkit(); }
    static void resetToolkit() {
        CPaintManagerUI::ResetSkinResources();
        CPaintManagerUI::RemoveAllShared();
        CImageTable::Shared().Clear();
    }

    // A window of `layout`, shown with or without a compositor, laid out and painted.
    std::unique_ptr<TestWindow> openWith(const std::wstring& layout, bool composited) {
        auto window = std::make_unique<TestWindow>(layout);
        EXPECT_NE(window->Create(nullptr, L"test", wndstyle::kPopup, 0), nullptr);
        window->headless().setComposited(composited);
        window->ShowWindow(true, true);
        settle(*window);
        window->notes.clear();
        return window;
    }

    static uint32_t pixel(TestWindow& window, int x, int y) {
        cairo_surface_t* s = window.headless().surface();
        cairo_surface_flush(s);
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }

    testing_support::TempDir temp_;
};

// 200 x 120; the root (a 160 x 80 panel) sits 16 px in from the top-left corner, the shadow image behind:
//
//   0  16                       176  200
//   +-----------------------------+ 0
//   |  +---------------------+    | 16
//   |  | ok (40 x 30) at 20,20|   |
//   |  +---------------------+    | 96
//   +-----------------------------+ 120
std::wstring layeredLayout(const std::wstring& windowExtra) {
    return LR"(<Window size="200,120" layeredimage="file='shadow.png' corner='10,10,10,10'" )" + windowExtra +
           LR"(>
  <VerticalLayout name="root" width="160" height="80" padding="16,16,0,0" bkcolor="#FFE0C040" borderround="8,8">
    <ProbeButton name="ok" float="true" pos="20,20,60,50"/>
  </VerticalLayout>
</Window>)";
}

TEST_F(SkinnedWindow, ALayeredWindowPaintsItsImageBehindARootInsideTheMargin) {
    auto window = openWith(layeredLayout(L""), true);
    EXPECT_EQ(find(*window, L"root")->GetPos(), (SkinRect{16, 16, 176, 96}));
    EXPECT_EQ(find(*window, L"ok")->GetPos(), (SkinRect{36, 36, 76, 66}));
    // The margin shows the image stretched over the whole window; the panel covers its part.
    for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{2, 2}, {197, 60}, {100, 117}, {190, 110}}) {
        EXPECT_EQ(pixel(*window, x, y), kShadow) << x << "," << y;
    }
    EXPECT_EQ(pixel(*window, 100, 60), kPanel);
}

TEST_F(SkinnedWindow, LayeredOpacityFadesTheWholeWindow) {
    auto window = openWith(layeredLayout(L"layeredopacity=\"128\""), true);
    // Premultiplied: alpha 128 scales every channel alike, the image and the panel both.
    for (auto [x, y, colour] :
         std::initializer_list<std::tuple<int, int, uint32_t>>{{2, 2, kShadow}, {100, 60, kPanel}}) {
        uint32_t p = pixel(*window, x, y);
        EXPECT_NEAR(int(p >> 24), 128, 1) << x << "," << y;
        EXPECT_NEAR(int((p >> 16) & 0xFF), int((colour >> 16) & 0xFF) * 128 / 255, 1) << x << "," << y;
    }
}

TEST_F(SkinnedWindow, ALayeredWindowTakesInputOnlyOnItsPanel) {
    struct Case {
        bool composited;
        bool cutToPanel;  // what shows of the window
    };
    for (Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.composited ? "with a compositor" : "without a compositor");
        auto window = openWith(layeredLayout(L""), c.composited);
        platform::HeadlessWindow& w = window->headless();
        ASSERT_FALSE(w.inputShape().empty());
        // The rounded panel: its first row starts inside the corner, its middle rows span it all.
        EXPECT_EQ(w.inputShape().front().top, 16);
        EXPECT_GT(w.inputShape().front().left, 16);
        EXPECT_EQ(w.inputShape().back().bottom, 96);
        bool middleSpansPanel = false;
        for (const platform::Rect& row : w.inputShape()) {
            if (row.top <= 56 && row.bottom > 56) middleSpansPanel = row.left == 16 && row.right == 176;
        }
        EXPECT_TRUE(middleSpansPanel);
        EXPECT_EQ(w.shape() == w.inputShape(), c.cutToPanel);
        if (!c.cutToPanel) {
            EXPECT_TRUE(w.shape().empty());
        }

        // A press in the shadow belongs to what lies below; one on the panel arrives.
        w.click(5, 60);
        settle(*window);
        EXPECT_EQ(journalOf({"down"}), Lines{});
        clickOn(*window, L"ok");
        EXPECT_EQ(journalOf({"down"}), Lines{"down ok"});
        EXPECT_EQ(notesOf(*window, {"click"}), Lines{"click ok"});
        journal().clear();
    }
}

TEST_F(SkinnedWindow, AnOpaqueWindowKeepsItsRootOnTheWholeClientArea) {
    auto window = openWith(
        LR"(<Window size="200,120">
  <VerticalLayout name="root" width="160" height="80" padding="16,16,0,0" bkcolor="#FFE0C040"/>
</Window>)",
        true);
    EXPECT_EQ(find(*window, L"root")->GetPos(), (SkinRect{0, 0, 200, 120}));
    EXPECT_TRUE(window->headless().inputShape().empty());
}

TEST_F(SkinnedWindow, AFloatingControlWithABackgroundAndNoSizeTakesThePicturesSize) {
    auto window = openWith(
        LR"(<Window size="300,200">
  <VerticalLayout name="root">
    <Control name="whole" float="true" pos="10,10,0,0" bkimage="strip.png"/>
    <Control name="cut" float="true" pos="10,40,0,0" bkimage="file='strip.png' source='30,0,60,20'"/>
    <Control name="sized" float="true" pos="10,70,0,0" width="50" bkimage="strip.png"/>
    <Control name="missing" float="true" pos="10,100,0,0" bkimage="none.png"/>
    <Control name="flowing" height="10" bkimage="strip.png"/>
  </VerticalLayout>
</Window>)",
        false);
    struct Case {
        const wchar_t* name;
        SkinRect pos;
    };
    for (const Case& c :
         {Case{L"whole", {10, 10, 130, 30}}, Case{L"cut", {10, 40, 40, 60}}, Case{L"sized", {10, 70, 60, 70}},
          Case{L"missing", {10, 100, 10, 100}}, Case{L"flowing", {0, 0, 300, 10}}}) {
        EXPECT_EQ(find(*window, c.name)->GetPos(), c.pos) << narrow(c.name);
    }
}

TEST_F(SkinnedWindow, TheWindowIconComesInEveryPictureTheSkinHas) {
    auto window = openWith(LR"(<Window size="100,100"><Control/></Window>)", false);
    EXPECT_TRUE(window->SetIcons({L"icon_16.png", L"icon_32.png", L"icon_64.png", L"icon_48.png"}));
    const std::vector<cairo_surface_t*>& icons = window->headless().icons();
    ASSERT_EQ(icons.size(), 3u);  // the missing 64 px picture is left out
    EXPECT_EQ(cairo_image_surface_get_width(icons[0]), 16);
    EXPECT_EQ(cairo_image_surface_get_width(icons[2]), 48);
    EXPECT_FALSE(window->SetIcons({L"none.png"}));
    EXPECT_EQ(window->headless().icons().size(), 3u);  // a failed call keeps the icon
}

}  // namespace
