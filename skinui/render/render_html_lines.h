#pragma once
// Formatted text, second stage: the atoms of a parsed text become lines of measured pieces, wrapped at
// words (or between the characters of a word wider than the line) and cut with "..." where the style asks
// for it. Positions are relative: x from the line's start, y filled in by LayoutHtmlText.
#include <cairo.h>

#include <string>
#include <vector>

#include "skinui/render/render_html.h"
#include "skinui/render/render_html_parse.h"

namespace SkinUI::html_text {

struct Piece {
    THtmlPiece::Kind kind = THtmlPiece::Kind::Text;
    std::wstring text;
    int style = 0;
    int x = 0, w = 0, h = 0;
    bool space = false;
    const TImageData* image = nullptr;
    SkinRect source;
    int fade = 255;
};

struct Line {
    std::vector<Piece> pieces;
    int spaceBefore = 0;
    int fixedHeight = 0;
    bool wrapped = false;    // started by wrapping, not by a break
    bool paragraph = false;  // started by a paragraph tag
    int y = 0, height = 0, width = 0;
};

// Lines of `parsed` inside `width` (wrapping unless TextStyle::SingleLine), measured with the context's
// fonts; inline images come from `images` (none when null). With TextStyle::EndEllipsis only the lines
// that fit `height` are kept, the last one ending with "..." when some were left out, and every line
// wider than `width` ends with "...". Never empty.
std::vector<Line> BreakHtmlLines(cairo_t* cr, const IRenderResources* manager, const ParsedText& parsed, int width,
                                 int height, unsigned style, CImageTable* images);

}  // namespace SkinUI::html_text
