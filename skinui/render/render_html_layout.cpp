// Formatted text, third stage: LayoutHtmlText places the lines of the text in its rectangle, one pass at a
// time (line positions, the block's place, the pieces and link parts of each line, the hovered link).
#include "skinui/render/render_html.h"

#include <algorithm>
#include <utility>

#include "platform/utf8.h"
#include "skinui/base/geometry.h"
#include "skinui/render/render_font.h"
#include "skinui/render/render_html_lines.h"
#include "skinui/render/render_html_parse.h"
#include "skinui/render/render_text.h"
#include "skinui/resources/language_table.h"

namespace SkinUI {

using namespace render_font;
using namespace html_text;

namespace {

// Letters of scripts written right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko ..., their presentation
// forms): a line holding one needs the bidi order even in a left-to-right paragraph.
bool isRightToLeftLetter(wchar_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool needsBidi(const Line& line) {
    for (const Piece& p : line.pieces) {
        if (p.kind == THtmlPiece::Kind::Text &&
            std::any_of(p.text.begin(), p.text.end(), [](wchar_t c) { return isRightToLeftLetter(c); })) {
            return true;
        }
    }
    return false;
}

// A line shaped as one paragraph by Pango's bidi, its pieces in reading order as style runs: where each piece
// is seen from the line's left edge (`places`, x and width), and its bytes in the paragraph (`spans`, empty
// for the blanks that end a line). Images and pen moves take their room as object characters.
struct ShapedLine {
    LayoutPtr layout;
    std::vector<std::pair<int, int>> places;
    std::vector<std::pair<int, int>> spans;
    int width = 0;     // visual width
    int height = 0;    // logical height
    int logicalX = 0;  // where the line's left edge is in the layout
};

ShapedLine shapeLine(cairo_t* cr, const Line& line, const std::vector<Style>& styles, bool rtl) {
    ShapedLine shaped;
    shaped.layout = MakeLayout(cr, styles[0].font, L"", rtl);
    PangoAttrList* attrs = pango_attr_list_new();
    std::string text;
    auto insert = [&](PangoAttribute* attr, size_t start) {
        attr->start_index = guint(start);
        attr->end_index = guint(text.size());
        pango_attr_list_insert(attrs, attr);
    };
    auto object = [&](int w, int h) {
        const size_t start = text.size();
        text += "\xEF\xBF\xBC";  // U+FFFC
        PangoRectangle box{0, -h * PANGO_SCALE, w * PANGO_SCALE, h * PANGO_SCALE};
        insert(pango_attr_shape_new(&box, &box), start);
    };
    // Blanks at the end of a wrapped line take no room, as in a line read left to right.
    size_t count = line.pieces.size();
    while (count > 0 && line.pieces[count - 1].space) --count;
    int pen = 0;
    for (size_t i = 0; i < count; ++i) {
        const Piece& p = line.pieces[i];
        if (p.x > pen) object(p.x - pen, 1);
        pen = p.x + p.w;
        const size_t start = text.size();
        if (p.kind == THtmlPiece::Kind::Image) {
            object(p.w, p.h);
        } else {
            text += platform::wideToUtf8(p.text);
            const TFontInfo& font = styles[size_t(p.style)].font;
            FontDescriptionPtr description = MakeFontDescription(font);
            insert(pango_attr_font_desc_new(description.get()), start);
            if (font.underline) insert(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start);
        }
        shaped.spans.emplace_back(int(start), int(text.size()));
    }
    PangoLayout* layout = shaped.layout.get();
    pango_layout_set_text(layout, text.data(), int(text.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    pango_layout_set_single_paragraph_mode(layout, TRUE);

    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    shaped.width = logical.width;
    shaped.height = logical.height;
    shaped.logicalX = logical.x;
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
    for (auto [start, end] : shaped.spans) {
        int* ranges = nullptr;
        int n = 0;
        if (first && end > start) pango_layout_line_get_x_ranges(first, start, end, &ranges, &n);
        // A piece the bidi splits (a word mixing both directions) is covered whole by its rectangle.
        int left = 0, right = 0;
        for (int k = 0; k < n; ++k) {
            left = k == 0 ? ranges[0] : std::min(left, ranges[2 * k]);
            right = k == 0 ? ranges[1] : std::max(right, ranges[2 * k + 1]);
        }
        g_free(ranges);
        const int x = PANGO_PIXELS(left) - logical.x;
        shaped.places.emplace_back(x, PANGO_PIXELS(right) - logical.x - x);
    }
    shaped.places.resize(line.pieces.size(), {rtl ? 0 : shaped.width, 0});
    shaped.spans.resize(line.pieces.size(), {0, 0});
    return shaped;
}

// Pass 1: line positions and the size of the block. Returns the height of all lines.
int positionLines(std::vector<Line>& lines, THtmlLayout& result) {
    int y = 0;
    for (Line& line : lines) {
        y += line.spaceBefore;
        line.y = y;
        y += line.height;
        result.size.cx = std::max(result.size.cx, line.width);
    }
    result.size.cy = y;
    result.lines = int(lines.size());
    return y;
}

// Pass 2: where the block starts below the rectangle's top. Multi-line text that does not fit stays at
// the top.
int blockTop(size_t lineCount, int textHeight, int height, unsigned style) {
    if (lineCount != 1 && textHeight > height) return 0;
    if (style & TextStyle::Bottom) return height - textHeight;
    if (style & TextStyle::VCenter) return (height - textHeight) / 2;
    return 0;
}

// Pass 3, the links: each link's part on the line (pieces from `first` on) spans the line's height;
// neighbouring parts of one link join.
void addLinkParts(THtmlLayout& result, size_t first, int top, int lineHeight,
                  const std::vector<std::wstring>& targets) {
    for (size_t k = first; k < result.pieces.size(); ++k) {
        const THtmlPiece& piece = result.pieces[k];
        if (piece.link < 0 || piece.kind == THtmlPiece::Kind::Ellipsis) continue;
        SkinRect part = {piece.rect.left, top, piece.rect.right, top + lineHeight};
        if (!result.links.empty()) {
            THtmlLink& prev = result.links.back();
            if (prev.link == piece.link && prev.rect.top == part.top && prev.rect.right == part.left) {
                prev.rect.right = part.right;
                continue;
            }
            if (prev.link == piece.link && prev.rect.top == part.top && part.right == prev.rect.left) {
                prev.rect.left = part.left;
                continue;
            }
        }
        result.links.push_back({part, targets[size_t(piece.link)], piece.link});
    }
}

// Pass 3, one line: its pieces at their places in `rect`, the line starting `top`; neighbours of one style
// become one run. A right-to-left paragraph, or a line with right-to-left letters, is shaped whole and
// drawn as one paragraph; its pieces stay apart (neighbours in reading order need not be neighbours on the
// screen) and keep their places for links and hit tests. `linkColored` runs beside result.pieces: drawn in
// the link colour, so hovering recolours it.
void placeLine(cairo_t* cr, const Line& line, int index, const ParsedText& parsed, const SkinRect& rect, int top,
               unsigned style, THtmlLayout& result, std::vector<bool>& linkColored) {
    const bool rtl = style & TextStyle::RtlReading;
    const unsigned align = VisualAlignment(style);
    const int width = std::max(0, RectWidth(rect));
    const bool bidi = rtl || needsBidi(line);
    int lineWidth = line.width;
    ShapedLine shaped;
    if (bidi) {
        shaped = shapeLine(cr, line, parsed.styles, rtl);
        lineWidth = shaped.width;
    }
    int lineX = 0;
    if (align == TextStyle::Right) {
        lineX = width - lineWidth;
    } else if (align == TextStyle::Center) {
        lineX = (width - lineWidth) / 2;
    }
    // Too wide a line keeps its start in view: its left edge, or its right edge when it reads leftwards.
    if (lineX < 0) lineX = rtl ? width - lineWidth : 0;
    const size_t lineStart = result.pieces.size();
    const int paragraph = bidi ? int(result.paragraphs.size()) : -1;
    if (bidi) {
        THtmlParagraph shown;
        shown.layout = std::shared_ptr<PangoLayout>(shaped.layout.release(), [](PangoLayout* l) { g_object_unref(l); });
        shown.x = rect.left + lineX - shaped.logicalX;
        shown.y = top + line.height - shaped.height;
        result.paragraphs.push_back(std::move(shown));
    }
    for (size_t pi = 0; pi < line.pieces.size(); ++pi) {
        const Piece& p = line.pieces[pi];
        const Style& s = parsed.styles[size_t(p.style)];
        int py = top + line.height - p.h;
        if (s.valign == VAlign::Center) py = top + (line.height - p.h) / 2;
        if (s.valign == VAlign::Top) py = top;
        const int px = bidi ? shaped.places[pi].first : p.x;
        const int pw = bidi ? shaped.places[pi].second : p.w;
        SkinRect r = {rect.left + lineX + px, py, rect.left + lineX + px + pw, py + p.h};
        if (!bidi && !result.pieces.empty()) {
            THtmlPiece& prev = result.pieces.back();
            bool sameRun = prev.kind == THtmlPiece::Kind::Text && p.kind == THtmlPiece::Kind::Text &&
                           prev.line == index && prev.rect.right == r.left && prev.rect.top == r.top &&
                           prev.rect.bottom == r.bottom && prev.font == s.font && prev.color == s.color &&
                           prev.link == s.link && prev.selected == s.selected && linkColored.back() == s.linkColor;
            if (sameRun) {
                prev.text += p.text;
                prev.rect.right = r.right;
                continue;
            }
        }
        THtmlPiece piece;
        piece.kind = p.kind;
        piece.text = p.text;
        piece.rect = r;
        piece.font = s.font;
        piece.color = s.color;
        piece.link = s.link;
        piece.selected = s.selected;
        piece.line = index;
        piece.image = p.image;
        piece.source = p.source;
        piece.fade = p.fade;
        if (bidi && p.kind != THtmlPiece::Kind::Image && shaped.spans[pi].second > shaped.spans[pi].first) {
            piece.paragraph = paragraph;
            piece.byteStart = shaped.spans[pi].first;
            piece.byteEnd = shaped.spans[pi].second;
        }
        result.pieces.push_back(std::move(piece));
        linkColored.push_back(s.linkColor);
    }
    addLinkParts(result, lineStart, top, line.height, parsed.linkTargets);
}

// Pass 3: every line's pieces and link parts, the block starting `blockY` below the rectangle's top.
// Returns, per piece, whether it shows the link colour.
std::vector<bool> placePieces(cairo_t* cr, const std::vector<Line>& lines, const ParsedText& parsed,
                              const SkinRect& rect, int blockY, unsigned style, THtmlLayout& result) {
    std::vector<bool> linkColored;
    for (size_t li = 0; li < lines.size(); ++li) {
        placeLine(cr, lines[li], int(li), parsed, rect, rect.top + blockY + lines[li].y, style, result, linkColored);
    }
    return linkColored;
}

// Pass 4: the link under the mouse takes the hover colour where it shows the link colour.
void hoverLink(THtmlLayout& result, const std::vector<bool>& linkColored, const IRenderResources* manager,
               const THtmlTextOptions& options) {
    if (!options.hasMouse) return;
    int hovered = -1;
    for (const THtmlLink& link : result.links) {
        if (RectContainsPoint(link.rect, options.mouseX, options.mouseY)) hovered = link.link;
    }
    if (hovered < 0) return;
    uint32_t hoverColor = manager ? manager->GetDefaultLinkHoverFontColor() : 0xFFD3215F;
    for (size_t k = 0; k < result.pieces.size(); ++k) {
        if (result.pieces[k].link == hovered && linkColored[k]) result.pieces[k].color = hoverColor;
    }
}

}  // namespace

THtmlLayout LayoutHtmlText(cairo_t* cr, const IRenderResources* manager, const SkinRect& rect, const std::wstring& text,
                           uint32_t color, int font, unsigned style, const THtmlTextOptions& options) {
    std::wstring shown = text;
    ResolveText(shown);
    Style base;
    base.font = FontOf(manager, font);
    base.color = color;
    const ParsedText parsed = ParseHtmlText(manager, base, shown);

    const int width = std::max(0, RectWidth(rect));
    const int height = std::max(0, RectHeight(rect));
    std::vector<Line> lines = BreakHtmlLines(cr, manager, parsed, width, height, style, options.images);

    THtmlLayout result;
    const int textHeight = positionLines(lines, result);
    const int blockY = blockTop(lines.size(), textHeight, height, style);
    const std::vector<bool> linkColored = placePieces(cr, lines, parsed, rect, blockY, style, result);
    hoverLink(result, linkColored, manager, options);
    return result;
}

}  // namespace SkinUI
