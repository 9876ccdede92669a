#pragma once
// Formatted text, first stage: the tags of a text become a list of atoms (text runs, breaks, paragraphs,
// pen moves, line heights, inline images), each with the index of the style in force. Used by
// LayoutHtmlText only; the tag language is described in render_html.h.
#include <cstdint>
#include <string>
#include <vector>

#include "skinui/base/image_description.h"
#include "skinui/render/render_resources.h"

namespace SkinUI::html_text {

enum class VAlign { Bottom, Center, Top };

struct Style {
    TFontInfo font;
    uint32_t color = 0;
    int link = -1;
    bool linkColor = false;  // the colour is the link colour, so hovering changes it
    bool selected = false;
    VAlign valign = VAlign::Bottom;
};

enum class AtomKind { Text, Break, Paragraph, Move, Image, LineHeight };

struct Atom {
    AtomKind kind = AtomKind::Text;
    std::wstring text;
    int style = 0;
    int value = 0;  // break, paragraph: extra spacing; move: pixels; line height
    TImageDescription image;
};

// Pen moves, line heights and paragraph spacings are kept within this many pixels, so that sums of them
// stay far from overflowing.
inline constexpr int kMaxOffset = 1 << 16;

struct ParsedText {
    std::vector<Style> styles;  // styles[0] is the base style
    std::vector<Atom> atoms;
    std::vector<std::wstring> linkTargets;  // indexed by Style::link
};

// Reads `text` (already resolved through the string table) starting in style `base`. Any text is
// accepted: what forms no tag stays text.
ParsedText ParseHtmlText(const IRenderResources* manager, const Style& base, const std::wstring& text);

}  // namespace SkinUI::html_text
