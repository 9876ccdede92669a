// Pictures on a paint context of device scale 2: the "@2x" skin file is chosen when there is a usable one,
// descriptions keep their 1x units, and a draw record follows its window to another scale.
#include <gtest/gtest.h>

#include <filesystem>

#include "render_test_support.h"
#include "skinui/base/image_description.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/render_image.h"
#include "support/test_env.h"
#include "utility/text_codec.h"

using namespace SkinUI;
using namespace render_test;

namespace {

namespace fs = std::filesystem;

TEST(ScaledImageName, TheScaleGoesBeforeTheExtensionOfTheFileName) {
    struct Case {
        const wchar_t* name;
        int scale;
        const wchar_t* expected;
    } cases[] = {
        {L"btn_login.png", 2, L"btn_login@2x.png"},
        {L"common\\close.png", 2, L"common\\close@2x.png"},
        {L"common/close.png", 2, L"common/close@2x.png"},
        {L"scrollbar.bmp", 2, L"scrollbar@2x.bmp"},
        {L"no_extension", 2, L"no_extension@2x"},
        {L"v1.2/logo", 2, L"v1.2/logo@2x"},  // the dot of a folder is no extension
        {L"btn_login.png", 1, L"btn_login.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utility::wideToUtf8(ScaledImageName(c.name, c.scale)), utility::wideToUtf8(c.expected))
            << utility::wideToUtf8(c.name);
    }
}

// A canvas of `width` x `height` layout pixels whose surface has `scale` times as many pixels each way.
class ScaledCanvas {
public:
    ScaledCanvas(int width, int height, int scale)
        : scale_(scale), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale)) {
        cairo_surface_set_device_scale(surface_, scale, scale);
        cr_ = cairo_create(surface_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    ~ScaledCanvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    ScaledCanvas(const ScaledCanvas&) = delete;
    ScaledCanvas& operator=(const ScaledCanvas&) = delete;
    cairo_t* cr() { return cr_; }
    // A surface pixel.
    uint32_t at(int x, int y) {
        cairo_surface_flush(surface_);
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    int scale() const { return scale_; }

private:
    int scale_;
    cairo_surface_t* surface_;
    cairo_t* cr_ = nullptr;
};

class HiDpiImages : public CleanToolkit {
protected:
    void SetUp() override {
        CleanToolkit::SetUp();
        fs::create_directories(skin());
        CPaintManagerUI::SetResourcePath(utility::utf8ToWide(skin().string()));
    }
    fs::path skin() const { return fs::path(temp_.path()) / "skin"; }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        testing_support::writeFile((skin() / name).string(), std::string(bytes.begin(), bytes.end()));
    }
    // A 2 x 1 strip, red then green, at 1x; the same strip at 2x is blue then green, so that a pixel tells
    // which file was drawn and which cell of it.
    void putStrip() {
        put("strip.png", pngOf(2, 1, [](int x, int) { return x ? kGreen : kRed; }));
    }
    void putDenseStrip() {
        put("strip@2x.png", pngOf(4, 2, [](int x, int) { return x >= 2 ? kGreen : kBlue; }));
    }

    testing_support::TempDir temp_;
};

TEST_F(HiDpiImages, TheTwiceDensePictureIsDrawnAtScaleTwoWithSourceAndDestInLayoutPixels) {
    struct Case {
        const char* what;
        int scale;
        bool dense;     // strip@2x.png exists
        bool oddDense;  // ... but its pixel size is not twice a whole layout size
        const wchar_t* description;
        uint32_t expected;  // every surface pixel of the 1 x 1 layout pixel at (1, 1)
    } cases[] = {
        {"1x context, 2x file beside", 1, true, false, L"file='strip.png' source='0,0,1,1' dest='1,1,2,2'", kRed},
        {"2x context, 2x file: its first cell", 2, true, false, L"file='strip.png' source='0,0,1,1' dest='1,1,2,2'",
         kBlue},
        {"2x context, 2x file: its second cell", 2, true, false, L"file='strip.png' source='1,0,2,1' dest='1,1,2,2'",
         kGreen},
        {"2x context, no 2x file", 2, false, false, L"file='strip.png' source='0,0,1,1' dest='1,1,2,2'", kRed},
        {"2x context, unusable 2x file", 2, true, true, L"file='strip.png' source='0,0,1,1' dest='1,1,2,2'", kRed},
        {"2x context, a plain name", 2, true, false, L"strip.png", kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(skin() / "strip@2x.png");
        putStrip();
        if (c.dense) {
            if (c.oddDense) {
                put("strip@2x.png", pngOf(3, 1, [](int, int) { return kBlue; }));
            } else {
                putDenseStrip();
            }
        }
        CImageTable images;
        TDrawInfo info(c.description);
        ScaledCanvas canvas(4, 4, c.scale);
        // A plain name fills the control: place the control on the pixel looked at.
        const SkinRect control =
            IsZeroRect(ParseImageDescription(c.description).dest) ? SkinRect{1, 1, 3, 2} : SkinRect{0, 0, 4, 4};
        ASSERT_TRUE(DrawImageString(canvas.cr(), nullptr, images, control, {0, 0, 4, 4}, info));
        for (int y = c.scale; y < 2 * c.scale; ++y) {
            for (int x = c.scale; x < 2 * c.scale; ++x)
                EXPECT_EQ(hex(canvas.at(x, y)), hex(c.expected)) << x << "," << y;
        }
        // Nothing outside the destination.
        EXPECT_EQ(hex(canvas.at(0, 0)), hex(kWhite));
        ASSERT_TRUE(info.image);
        // Layout size whichever file was drawn, so that pictures size their controls alike.
        EXPECT_EQ(info.image->width, 2);
        EXPECT_EQ(info.image->height, 1);
        CImageTable::Shared().Clear();
    }
}

TEST_F(HiDpiImages, ADrawRecordLooksItsPictureUpAgainAtAnotherScale) {
    putStrip();
    putDenseStrip();
    CImageTable images;
    TDrawInfo info(L"file='strip.png' source='0,0,1,1'");
    const SkinRect control{0, 0, 2, 2};
    for (int scale : {1, 2, 1}) {
        ScaledCanvas canvas(2, 2, scale);
        ASSERT_TRUE(DrawImageString(canvas.cr(), nullptr, images, control, control, info));
        EXPECT_EQ(hex(canvas.at(0, 0)), hex(scale == 2 ? kBlue : kRed)) << "scale " << scale;
    }
}

TEST_F(HiDpiImages, AMissingTwiceDensePictureIsLookedForOnce) {
    putStrip();
    CImageTable images;
    ASSERT_TRUE(GetImageEx(images, nullptr, L"strip.png", L"", 0, false, 2));
    EXPECT_TRUE(images.IsMissing(L"strip@2x.png", L"", 0));
    // Appearing later changes nothing for this table: the window keeps what it drew with.
    putDenseStrip();
    const TImageData* again = GetImageEx(images, nullptr, L"strip.png", L"", 0, false, 2);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->scale, 1);
    // Colours and resources have no 2x pictures.
    EXPECT_FALSE(images.IsMissing(L"#FF00FF00@2x", kColorResourceType, 0));
    ASSERT_TRUE(GetImageEx(images, nullptr, L"#FF00FF00", kColorResourceType, 0, false, 2));
    EXPECT_FALSE(images.IsMissing(L"#FF00FF00@2x", kColorResourceType, 0));
}

}  // namespace
