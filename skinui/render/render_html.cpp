// Formatted text. The stages, one file each:
//   render_html_parse.cpp   tags to a list of atoms (text runs, breaks, pen moves, images) with numbered styles
//   render_html_lines.cpp   atoms to lines of measured pieces: wrapping, ellipsis
//   render_html_layout.cpp  lines placed in the rectangle: alignment, bidi order, runs, links, hover
//   here                    pieces onto the Cairo context
#include "skinui/render/render_html.h"

#include <algorithm>

#include "skinui/base/geometry.h"
#include "skinui/render/render_color.h"
#include "skinui/render/render_font.h"
#include "skinui/render/render_image.h"
#include "skinui/render/render_text.h"

namespace SkinUI {

using namespace render_font;

namespace {

// One line in bidi order, whole, each piece's bytes in the piece's colour (hover included).
void drawParagraph(cairo_t* cr, const THtmlLayout& layout, int index) {
    PangoLayout* pango = layout.paragraphs[size_t(index)].layout.get();
    PangoAttrList* shaped = pango_layout_get_attributes(pango);
    PangoAttrList* attrs = shaped ? pango_attr_list_copy(shaped) : pango_attr_list_new();
    if (shaped) pango_attr_list_ref(shaped);
    for (const THtmlPiece& piece : layout.pieces) {
        if (piece.paragraph != index) continue;
        auto channel = [&](int shift) { return guint16(((piece.color >> shift) & 0xFF) * 257); };
        PangoAttribute* color = pango_attr_foreground_new(channel(16), channel(8), channel(0));
        color->start_index = guint(piece.byteStart);
        color->end_index = guint(piece.byteEnd);
        pango_attr_list_change(attrs, color);
    }
    pango_layout_set_attributes(pango, attrs);
    pango_attr_list_unref(attrs);
    cairo_move_to(cr, layout.paragraphs[size_t(index)].x, layout.paragraphs[size_t(index)].y);
    pango_cairo_show_layout(cr, pango);
    pango_layout_set_attributes(pango, shaped);
    if (shaped) pango_attr_list_unref(shaped);
}

}  // namespace

void DrawHtmlText(cairo_t* cr, const IRenderResources* manager, SkinRect& rect, const std::wstring& text,
                  uint32_t color, int font, unsigned style, const THtmlTextOptions& options,
                  std::vector<THtmlLink>* links) {
    THtmlLayout layout = LayoutHtmlText(cr, manager, rect, text, color, font, style, options);
    if (links) {
        links->assign(layout.links.begin(),
                      layout.links.begin() + long(std::min(options.maxLinks, layout.links.size())));
    }
    if (style & TextStyle::CalcRect) {
        rect.right = rect.left + layout.size.cx;
        rect.bottom = rect.top + layout.size.cy;
        return;
    }
    if (IsEmptyRect(rect) || layout.pieces.empty()) return;

    uint32_t selectedColor = manager ? manager->GetDefaultSelectedBkColor() : 0xFFBAE4FF;
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, RectWidth(rect), RectHeight(rect));
    cairo_clip(cr);
    LayoutPtr pango = MakeLayout(cr, layout.pieces.front().font, L"", style & TextStyle::RtlReading);
    TFontInfo current = layout.pieces.front().font;
    for (const THtmlPiece& piece : layout.pieces) {
        if (piece.selected) DrawColor(cr, piece.rect, selectedColor);
        if (piece.kind == THtmlPiece::Kind::Image) {
            if (piece.image) DrawImage(cr, *piece.image, piece.rect, rect, piece.source, {}, piece.fade);
            continue;
        }
        if (piece.paragraph >= 0) continue;
        if (!(piece.font == current)) {
            SetLayoutFont(pango.get(), piece.font);
            current = piece.font;
        }
        SetLayoutText(pango.get(), piece.text);
        SetSourceRgb(cr, piece.color);
        cairo_move_to(cr, piece.rect.left, piece.rect.top);
        pango_cairo_show_layout(cr, pango.get());
    }
    for (size_t i = 0; i < layout.paragraphs.size(); ++i) drawParagraph(cr, layout, int(i));
    cairo_restore(cr);
}

}  // namespace SkinUI
