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
        if (!(piece.font == current)) {
            SetLayoutFont(pango.get(), piece.font);
            current = piece.font;
        }
        SetLayoutText(pango.get(), piece.text);
        SetSourceRgb(cr, piece.color);
        cairo_move_to(cr, piece.rect.left, piece.rect.top);
        pango_cairo_show_layout(cr, pango.get());
    }
    cairo_restore(cr);
}

}  // namespace SkinUI
