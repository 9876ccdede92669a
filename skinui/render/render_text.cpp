/*
 * Places and draws plain text with Pango on cairo. PlaceText turns a rectangle, a string, a font
 * and style flags into a laid-out block with its pen position and visible size. DrawText either
 * reports that size (CalcRect) or paints the block clipped to the rectangle. ScratchContext gives
 * the measuring calls a context when no paint is running, and TextLanguageOf turns a locale name
 * into a lowercase language tag.
 */
#include "skinui/render/render_text.h"

#include <algorithm>

#include "skinui/base/geometry.h"
#include "skinui/render/render_color.h"
#include "skinui/render/render_font.h"
#include "skinui/resources/language_table.h"

namespace SkinUI {

using namespace render_font;

namespace {

// Scratch cairo context for measuring outside a paint.
struct ScratchContext {
    // A 1x1 surface is enough because nothing is drawn on it. The member order matters: surface is
    // declared before cr, so it exists when cairo_create uses it.
    ScratchContext() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), cr(cairo_create(surface)) {}
    // The context is destroyed before the surface it targets.
    ~ScratchContext() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    ScratchContext(const ScratchContext&) = delete;
    ScratchContext& operator=(const ScratchContext&) = delete;
    cairo_surface_t* surface;
    cairo_t* cr;
};

}  // namespace

PlacedText render_font::PlaceText(cairo_t* cr, const IRenderResources* manager, const SkinRect& rect,
                                  const std::wstring& text, int font, unsigned style) {
    PlacedText placed;
    placed.text = text;
    ResolveText(placed.text);
    placed.layout = MakeLayout(cr, FontOf(manager, font), placed.text, style & TextStyle::RtlReading);
    PangoLayout* l = placed.layout.get();
    const int width = std::max(0, RectWidth(rect));
    const int height = std::max(0, RectHeight(rect));
    const bool single = style & TextStyle::SingleLine;
    // SingleLine overrides WordBreak: a single-line style never wraps.
    const bool wrap = !single && (style & TextStyle::WordBreak);
    const bool ellipsis = style & TextStyle::EndEllipsis;

    if (single) {
        // Line breaks of a single line show as blanks, not as Pango's paragraph-separator glyphs.
        std::wstring flat = placed.text;
        std::replace(flat.begin(), flat.end(), L'\r', L' ');
        std::replace(flat.begin(), flat.end(), L'\n', L' ');
        if (flat != placed.text) SetLayoutText(l, flat);
        pango_layout_set_single_paragraph_mode(l, TRUE);
    }
    // Pango aligns lines only inside a known width; without wrapping or ellipsis the block is placed below.
    const bool widthSet = wrap || ellipsis;
    if (widthSet) {
        // Pango widths are in Pango units, so pixels are multiplied by PANGO_SCALE.
        pango_layout_set_width(l, width * PANGO_SCALE);
        if (wrap) pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
        if (ellipsis) {
            pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
            // Wrapped text keeps the lines that fit and ends the last of them with the ellipsis.
            if (wrap) pango_layout_set_height(l, height * PANGO_SCALE);
        }
    }
    const unsigned visual = VisualAlignment(style);
    const PangoAlignment align = visual == TextStyle::Right    ? PANGO_ALIGN_RIGHT
                                 : visual == TextStyle::Center ? PANGO_ALIGN_CENTER
                                                               : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(l, align);

    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    // With a width set, the reported width is capped at the rectangle: a 150-pixel line in a
    // 100-pixel rectangle reports 100.
    placed.size = {widthSet ? std::min(width, logical.width) : logical.width, logical.height};

    placed.x = rect.left;
    if (!widthSet) {
        // Without a width Pango does not align, so the offset is computed here: a 60-pixel line
        // centred in 100 pixels starts 20 pixels in. Text wider than the rectangle gets a negative
        // offset and overflows both sides equally.
        placed.x -= logical.x;
        if (align == PANGO_ALIGN_CENTER) placed.x += (width - logical.width) / 2;
        if (align == PANGO_ALIGN_RIGHT) placed.x += width - logical.width;
    }
    placed.y = rect.top;
    // Bottom wins when both vertical flags are set. Text taller than the rectangle gets a negative
    // offset and starts above its top.
    if (style & TextStyle::Bottom) {
        placed.y += height - logical.height;
    } else if (style & TextStyle::VCenter) {
        placed.y += (height - logical.height) / 2;
    }
    return placed;
}

void DrawText(cairo_t* cr, const IRenderResources* manager, SkinRect& rect, const std::wstring& text, uint32_t color,
              int font, unsigned style) {
    PlacedText placed = PlaceText(cr, manager, rect, text, font, style);
    // Keeps left and top and sets right and bottom from the measured size; nothing is drawn.
    if (style & TextStyle::CalcRect) {
        rect.right = rect.left + placed.size.cx;
        rect.bottom = rect.top + placed.size.cy;
        return;
    }
    // This comes after CalcRect, so an empty rectangle can still be measured.
    if (IsEmptyRect(rect) || placed.text.empty()) return;

    cairo_save(cr);
    // The clip cuts text that overflows the rectangle, such as unwrapped or vertically overflowing
    // lines.
    cairo_rectangle(cr, rect.left, rect.top, RectWidth(rect), RectHeight(rect));
    cairo_clip(cr);
    SetSourceRgb(cr, color);
    cairo_move_to(cr, placed.x, placed.y);
    pango_cairo_show_layout(cr, placed.layout.get());
    cairo_restore(cr);
}

unsigned UiReadingStyle() { return IsUiRightToLeft() ? TextStyle::RtlReading : 0; }

unsigned VisualAlignment(unsigned style) {
    // Center ignores the reading direction. Otherwise RtlReading flips the side: Right becomes
    // Left, and no flag becomes Right.
    if (style & TextStyle::Center) return TextStyle::Center;
    const bool right = style & TextStyle::Right;
    return right != bool(style & TextStyle::RtlReading) ? TextStyle::Right : TextStyle::Left;
}

int GetFontHeight(const IRenderResources* manager, int font) {
    ScratchContext scratch;
    // An empty layout's logical height is the font's line height.
    LayoutPtr layout = MakeLayout(scratch.cr, FontOf(manager, font), L"");
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    return logical.height;
}

std::string TextLanguageOf(const std::wstring& locale) {
    std::string tag;
    for (wchar_t c : locale) {
        if (c == L'.' || c == L'@') break;  // "zh_CN.UTF-8", "sr_RS@latin": the language part only
        // A non-ASCII character gives an empty tag. For example, "pt_BR.UTF-8" becomes "pt-br".
        if (c > 0x7F) return {};
        char a = char(c);
        if (a == '_') a = '-';
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        tag += a;
    }
    // Pango picks faces by language: Japanese and Korean go by the language alone.
    if (tag.rfind("ja", 0) == 0 && (tag.size() == 2 || tag[2] == '-')) return "ja";
    // The check on the third character keeps a longer code such as "kok" whole, while "ko_KR"
    // becomes "ko".
    if (tag.rfind("ko", 0) == 0 && (tag.size() == 2 || tag[2] == '-')) return "ko";
    return tag;
}

}  // namespace SkinUI
