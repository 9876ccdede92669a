// Formatted text, second stage: atoms to lines of measured pieces (wrapping and ellipsis).
#include "skinui/render/render_html_lines.h"

#include <algorithm>
#include <utility>

#include "skinui/base/geometry.h"
#include "skinui/render/render_font.h"
#include "skinui/render/render_image.h"
#include "skinui/render/render_text.h"

namespace SkinUI::html_text {

using namespace render_font;

namespace {

// Characters a line may break after on their own: CJK ideographs, kana, hangul, full-width forms.
bool breaksAlone(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Builds the lines in one pass over the atoms, in order. `pen_` is the x where the next piece goes
// on the last line, and `fixedHeight_` is the height set by the last LineHeight atom. All text is
// measured through one shared Pango layout, whose font is switched only when a style's font
// differs from the last one used. Widths and heights of whole lines are worked out only after
// every atom is placed, and cut() relies on them, so run() must come first.
class LineBreaker {
public:
    LineBreaker(cairo_t* cr, const IRenderResources* manager, const ParsedText& parsed, int width, unsigned style,
             CImageTable* images)
        : manager_(manager),
          parsed_(parsed),
          width_(width),
          wrap_(!(style & TextStyle::SingleLine)),
          images_(images),
          scale_(DeviceScaleOf(cr)),
          measure_(MakeLayout(cr, parsed.styles[0].font, L"")),
          measuredFont_(parsed.styles[0].font) {
        // Starting with one empty line keeps lines.back() valid for every atom, and it is why the
        // result is never empty.
        lines.emplace_back();
    }

    void run() {
        for (const Atom& atom : parsed_.atoms) {
            switch (atom.kind) {
                case AtomKind::Text: text(atom.text, atom.style); break;
                case AtomKind::Break: newLine(atom.value, false); break;
                case AtomKind::Paragraph:
                    // A paragraph starts on a line of its own, but never leaves an empty line behind.
                    if (lines.back().pieces.empty()) {
                        // A paragraph at the very start, or right after another break, adds its
                        // spacing to the empty line already waiting instead of opening a second
                        // one: "<p 4>" first in the text gives the first line spaceBefore 4.
                        lines.back().spaceBefore += atom.value;
                    } else {
                        newLine(atom.value, false);
                        lines.back().paragraph = true;
                    }
                    break;
                // A move shifts where the next piece goes, kept within 0..kMaxOffset, so a
                // negative move never goes left of the line's start; a positive one leaves a gap
                // before the next piece.
                case AtomKind::Move: pen_ = std::clamp(pen_ + atom.value, 0, kMaxOffset); break;
                case AtomKind::LineHeight:
                    // The height holds for this line and, through newLine, for every later line
                    // until the next LineHeight atom; 0 means the tallest piece decides.
                    fixedHeight_ = atom.value;
                    lines.back().fixedHeight = atom.value;
                    break;
                case AtomKind::Image: image(atom); break;
            }
        }
        // The end of the last paragraph opens no line of its own.
        if (lines.size() > 1 && lines.back().paragraph && lines.back().pieces.empty()) lines.pop_back();
        for (Line& line : lines) measureLine(line);
    }

    // Keeps the lines that fit `height` and ends the last one with "..." when some were left out; with
    // `ellipsis` also ends every line wider than the rectangle with "...".
    void cut(int height, bool ellipsis) {
        if (!ellipsis) return;
        bool leftOut = false;
        if (lines.size() > 1) {
            size_t fit = 0;
            int y = 0;
            for (const Line& line : lines) {
                y += line.spaceBefore + line.height;
                if (y > height && fit > 0) break;
                ++fit;
            }
            leftOut = fit < lines.size();
            lines.resize(fit);
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            bool last = i + 1 == lines.size();
            // The last kept line gets "..." when lines were dropped even if it fits the width, so
            // the reader sees the text goes on.
            if (lines[i].width > width_ || (last && leftOut)) ellipsize(lines[i]);
        }
    }

    SkinSize measure(const std::wstring& text, int style) {
        const TFontInfo& font = parsed_.styles[size_t(style)].font;
        // The layout's font changes only when the style's font differs, so a run of pieces in one
        // font sets it once.
        if (!(font == measuredFont_)) {
            SetLayoutFont(measure_.get(), font);
            measuredFont_ = font;
        }
        SetLayoutText(measure_.get(), text);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(measure_.get(), nullptr, &logical);
        return {logical.width, logical.height};
    }

    std::vector<Line> lines;

private:
    // Each new line starts at pen 0 and takes the height set by the last LineHeight atom.
    void newLine(int spacing, bool wrapped) {
        lines.emplace_back();
        lines.back().spaceBefore = spacing;
        lines.back().wrapped = wrapped;
        lines.back().fixedHeight = fixedHeight_;
        pen_ = 0;
    }

    // Pieces go one after another from the pen, so on a line they follow in order, with gaps only
    // where a Move atom put them.
    void add(Piece piece) {
        piece.x = pen_;
        pen_ += piece.w;
        lines.back().pieces.push_back(std::move(piece));
    }

    // A run is split into words at blanks, tabs and newlines, and each character that may break
    // alone becomes a word of its own, so a line can wrap between two such characters with no
    // blank between them. '\r' is dropped. A newline opens a line that is not marked as wrapped,
    // or becomes a blank in single-line mode.
    void text(const std::wstring& run, int style) {
        std::wstring word;
        auto flushWord = [&] {
            if (!word.empty()) placeWord(word, style);
            word.clear();
        };
        for (wchar_t c : run) {
            if (c == L'\r') continue;
            if (c == L'\n') {
                flushWord();
                if (wrap_) {
                    newLine(0, false);
                } else {
                    placeSpace(style);
                }
            } else if (c == L' ' || c == L'\t') {
                flushWord();
                placeSpace(style);
            } else if (breaksAlone(c)) {
                flushWord();
                placeWord(std::wstring(1, c), style);
            } else {
                word += c;
            }
        }
        flushWord();
    }

    void placeSpace(int style) {
        // A wrapped line does not start with the blank the wrap happened at.
        if (lines.back().wrapped && lines.back().pieces.empty()) return;
        Piece piece;
        piece.text = L" ";
        piece.style = style;
        SkinSize size = measure(piece.text, style);
        piece.w = size.cx;
        piece.h = size.cy;
        // Marked as a blank so that measureLine leaves it out of the line's width and ellipsize
        // removes it before cutting text.
        piece.space = true;
        add(std::move(piece));
    }

    void placeWord(std::wstring word, int style) {
        SkinSize size = measure(word, style);
        // A word moves to a new line only when something is already placed there; at pen 0 it
        // stays, and a word that is still too wide is split below.
        if (wrap_ && pen_ > 0 && pen_ + size.cx > width_) newLine(0, true);
        // A word wider than the whole line is broken between characters. Only prefixes up to a line's
        // width are measured, so a very long word costs no more than its lines.
        while (wrap_ && size.cx > width_ && word.size() > 1) {
            // Prefixes grow one character at a time, and at least one character is always taken,
            // so the loop ends even when a single character is wider than the line. For example, a
            // width of 50 and characters 12 wide: prefixes of 12, 24, 36 and 48 fit, 60 does not,
            // so 4 characters are taken.
            size_t take = 1;
            SkinSize part = measure(word.substr(0, 1), style);
            while (take < word.size()) {
                SkinSize longer = measure(word.substr(0, take + 1), style);
                if (longer.cx > width_) break;
                part = longer;
                ++take;
            }
            // The rest fits on the new line, so its measured size is kept for the final piece.
            if (take == word.size()) {
                size = part;
                break;
            }
            Piece piece;
            piece.text = word.substr(0, take);
            piece.style = style;
            piece.w = part.cx;
            piece.h = part.cy;
            add(std::move(piece));
            word.erase(0, take);
            newLine(0, true);
            size.cx = width_ + 1;  // unknown: the loop finds out whether the rest fits
        }
        Piece piece;
        piece.text = std::move(word);
        piece.style = style;
        piece.w = size.cx;
        piece.h = size.cy;
        add(std::move(piece));
    }

    void image(const Atom& atom) {
        // With no image table or no image name, the image atom adds nothing.
        if (!images_ || atom.image.name.empty()) return;
        const TImageDescription& d = atom.image;
        const TImageData* found = GetImageEx(*images_, manager_, d.name, d.resType, d.mask, d.hsl, scale_);
        if (!found) return;
        // A zero source rectangle means the whole image; any source is clipped to the image. For
        // example, {10, 0, 200, 20} on a 100 × 50 image becomes {10, 0, 100, 20}, a piece 90 × 20.
        // A source that lies wholly outside the image is skipped.
        SkinRect source = IsZeroRect(d.source) ? SkinRect{0, 0, found->width, found->height} : d.source;
        source = IntersectRect(source, {0, 0, found->width, found->height});
        if (IsEmptyRect(source)) return;
        Piece piece;
        piece.kind = THtmlPiece::Kind::Image;
        piece.style = atom.style;
        piece.image = found;
        piece.source = source;
        piece.fade = d.fade;
        piece.w = RectWidth(source);
        piece.h = RectHeight(source);
        // Images wrap like words but are never split; one wider than the line stays at the start
        // of its line.
        if (wrap_ && pen_ > 0 && pen_ + piece.w > width_) newLine(0, true);
        add(std::move(piece));
    }

    // The width is the right edge of the rightmost piece that is not a blank. An empty line takes
    // the height of a blank in style 0, so blank lines still take room. A positive fixed height
    // takes the place of the tallest piece.
    void measureLine(Line& line) {
        int tallest = 0;
        line.width = 0;
        for (const Piece& p : line.pieces) {
            tallest = std::max(tallest, p.h);
            if (!p.space) line.width = std::max(line.width, p.x + p.w);
        }
        if (line.pieces.empty()) tallest = measure(L" ", 0).cy;
        line.height = line.fixedHeight > 0 ? line.fixedHeight : tallest;
    }

    // Pieces are taken off the end until the last one that is not a blank ends within the width
    // left for "...". A text piece that starts before that limit is cut to its longest fitting
    // prefix instead. The dots take the style of the last piece looked at, so they match the text
    // they replace.
    void ellipsize(Line& line) {
        int dotsStyle = line.pieces.empty() ? 0 : line.pieces.back().style;
        auto dotsWidth = [&] { return measure(L"...", dotsStyle).cx; };
        int limit = width_ - dotsWidth();
        while (!line.pieces.empty()) {
            Piece& last = line.pieces.back();
            if (!last.space && last.x + last.w <= limit) break;
            dotsStyle = last.style;
            limit = width_ - dotsWidth();
            if (!last.space && last.kind == THtmlPiece::Kind::Text && last.x < limit) {
                // The longest prefix that fits, by bisection: a cut piece may be very long.
                size_t keep = 0, over = last.text.size();
                // Bisection keeps two bounds: the prefix of length `keep` fits (0 always does) and
                // the one of length `over` does not (the whole piece did not). For example, 10
                // characters test 5, then 7 or 2, and so on until the bounds meet.
                while (over - keep > 1) {
                    size_t mid = keep + (over - keep) / 2;
                    if (last.x + measure(last.text.substr(0, mid), last.style).cx <= limit) {
                        keep = mid;
                    } else {
                        over = mid;
                    }
                }
                // When not even one character fits, the piece is removed and the one before it is
                // tried.
                if (keep > 0) {
                    last.text.resize(keep);
                    last.w = measure(last.text, last.style).cx;
                    break;
                }
            }
            line.pieces.pop_back();
        }
        Piece dots;
        dots.kind = THtmlPiece::Kind::Ellipsis;
        dots.text = L"...";
        dots.style = dotsStyle;
        SkinSize size = measure(dots.text, dotsStyle);
        dots.w = size.cx;
        dots.h = size.cy;
        // The dots go right after the last piece kept, or at the line's start when none is left.
        dots.x = line.pieces.empty() ? 0 : line.pieces.back().x + line.pieces.back().w;
        line.pieces.push_back(std::move(dots));
        // Measured again so that the line's width and height include the dots.
        measureLine(line);
    }

    const IRenderResources* manager_;
    // Held by reference: the parsed text must outlive the breaker.
    const ParsedText& parsed_;
    const int width_;
    const bool wrap_;
    CImageTable* images_;
    const int scale_;
    // Shared measuring layout, created with style 0's font; `measuredFont_` records the font it
    // currently holds.
    LayoutPtr measure_;
    TFontInfo measuredFont_;
    int pen_ = 0;
    int fixedHeight_ = 0;
};

}  // namespace

std::vector<Line> BreakHtmlLines(cairo_t* cr, const IRenderResources* manager, const ParsedText& parsed, int width,
                                 int height, unsigned style, CImageTable* images) {
    // run() must precede cut(), which needs the measured line widths and heights.
    LineBreaker breaker(cr, manager, parsed, width, style, images);
    breaker.run();
    breaker.cut(height, style & TextStyle::EndEllipsis);
    return std::move(breaker.lines);
}

}  // namespace SkinUI::html_text
