// Formatted text: laid out and drawn on an image surface with a window's fonts and the skin's pictures. The
// first two bytes choose the style flags and the width; the rest is the text (UTF-8).
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/render_html.h"
#include "skinui/render/render_image.h"
#include "skinui/render/render_text.h"
#include "skinui/resources/language_table.h"

using namespace SkinUI;

namespace {

// Bit i of the first input byte adds kStyleBits[i]. For example, a first byte of 0x05 sets bits 0
// and 2, which gives Center | VCenter.
constexpr unsigned kStyleBits[] = {TextStyle::Center,      TextStyle::Right,      TextStyle::VCenter,
                                   TextStyle::Bottom,      TextStyle::WordBreak,  TextStyle::SingleLine,
                                   TextStyle::EndEllipsis, TextStyle::RtlReading};

// Builds the paint manager once, on first call, and returns the same one for every input; it is
// never deleted. Font 2 has size 1, and the two link colours are set as window attributes.
CPaintManagerUI& manager() {
    static CPaintManagerUI* instance = [] {
        auto* m = new CPaintManagerUI;
        m->AddFont(0, L"", 14, false, false, false, false);
        m->AddFont(1, L"Sans", 20, true, true, true, false);
        m->AddFont(2, L"Serif", 1, false, false, false, false);
        m->SetWindowAttribute(L"linkfontcolor", L"#FF0000FF");
        m->SetWindowAttribute(L"linkhoverfontcolor", L"#FF00C000");
        return m;
    }();
    return *instance;
}

}  // namespace

// Building the manager here keeps its set-up out of the first input's run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    manager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs under two bytes lack the style and width bytes and are skipped.
    if (size < 2) return 0;
    unsigned style = 0;
    for (size_t bit = 0; bit < std::size(kStyleBits); ++bit) {
        if (data[0] & (1u << bit)) style |= kStyleBits[bit];
    }
    // The width ranges from 1 (byte 0) to 511 (byte 255), so the rectangle reaches at most x = 515
    // on the 520-pixel surface.
    const int width = 1 + data[1] * 2;
    const std::wstring text = fuzz::textOf(data + 2, size - 2);

    // Set again for every input because the end of each run clears the language strings and resets
    // the skin resources.
    CPaintManagerUI::SetResourcePath(NIMBARO_SOURCE_DIR L"/skin/");
    SetLanguageString(L"greeting", L"<b>hello</b> <a x>world</a>");
    CImageTable images;
    THtmlTextOptions options;
    options.images = &images;
    options.hasMouse = true;
    // Puts a pointer position inside the text area: half the width across and 10 pixels down.
    options.mouseX = width / 2;
    options.mouseY = 10;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 120);
    cairo_t* cr = cairo_create(surface);
    const SkinRect rect = {4, 4, 4 + width, 100};
    // The sixth argument is data[1] % 4 - 1, which is one of -1, 0, 1 or 2; for example, 200 gives
    // -1. Any link with a negative index traps.
    THtmlLayout layout = LayoutHtmlText(cr, &manager(), rect, text, 0xFF202020, data[1] % 4 - 1, style, options);
    for (const THtmlLink& link : layout.links) {
        if (link.link < 0) __builtin_trap();
    }
    SkinRect drawn = rect;
    std::vector<THtmlLink> links;
    // Caps the links the drawing pass may return; a list of more than 3 traps.
    options.maxLinks = 3;
    DrawHtmlText(cr, &manager(), drawn, text, 0xFF202020, 1, style, options, &links);
    if (links.size() > 3) __builtin_trap();
    SkinRect measured = rect;
    // A third pass adds CalcRect to the style, passes no link list and works on its own copy of
    // the rectangle.
    DrawHtmlText(cr, &manager(), measured, text, 0xFF202020, 0, style | TextStyle::CalcRect, options);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Resets the shared state so the next input starts from the same point.
    ClearLanguageStrings();
    CPaintManagerUI::ResetSkinResources();
    return 0;
}
