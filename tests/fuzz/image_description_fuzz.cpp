// Image descriptions: parsed, then painted into a control rectangle with the skin's pictures, as controls
// paint their image attributes.
#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "skinui/base/image_description.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/render_image.h"

using namespace SkinUI;

// Only silences the log; each input sets its own resource path.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = fuzz::textOf(data, size);
    const TImageDescription parsed = ParseImageDescription(text);
    // Parsing the same text twice must give equal results, and fade must stay within 0 to 255;
    // either failure traps.
    if (!(ParseImageDescription(text) == parsed)) __builtin_trap();
    if (parsed.fade < 0 || parsed.fade > 255) __builtin_trap();

    CPaintManagerUI::SetResourcePath(NIMBARO_SOURCE_DIR L"/skin/");
    CImageTable images;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 120);
    cairo_t* cr = cairo_create(surface);
    // Each description is painted at device scales 1 and 2. It is painted once into the whole
    // control, and once with an explicit destination, source and opacity 128.
    for (int scale : {1, 2}) {
        cairo_surface_set_device_scale(surface, scale, scale);
        TDrawInfo info(text);
        const SkinRect control = {10, 10, 150, 110};
        DrawImageString(cr, nullptr, images, control, control, info);
        DrawImageString(cr, nullptr, images, control, {0, 0, 40, 40}, info,
                        TImageDrawOptions().Dest({5, 5, 60, 30}).Source({0, 0, 10, 10}).Opacity(128));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Resets the skin resources so that each input starts from the same state.
    CPaintManagerUI::ResetSkinResources();
    return 0;
}
