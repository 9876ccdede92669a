// The first stage of formatted text alone: what the tags of a text become (atoms and their styles), with
// no fonts measured. Written "text{b}" for a run in bold, "move 20", "break", "para 10", "height 40", "img
// name"; styles show bold, italic, underline, selection, link, colour and vertical place where set.
#include "skinui/render/render_html_parse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "utility/text_codec.h"

namespace {

using namespace SkinUI;
using namespace SkinUI::html_text;

std::string styleOf(const Style& s) {
    std::string out;
    if (s.font.bold) out += "{b}";
    if (s.font.italic) out += "{i}";
    if (s.font.underline) out += "{u}";
    if (s.selected) out += "{s}";
    if (s.link >= 0) out += "{a" + std::to_string(s.link) + "}";
    if (s.color != 0xFF000000) {
        char text[16];
        std::snprintf(text, sizeof text, "{#%08X}", s.color);
        out += text;
    }
    if (s.valign == VAlign::Center) out += "{center}";
    if (s.valign == VAlign::Top) out += "{top}";
    return out;
}

std::string describe(const ParsedText& parsed) {
    std::string out;
    for (const Atom& atom : parsed.atoms) {
        if (!out.empty()) out += "|";
        switch (atom.kind) {
            case AtomKind::Text: out += utility::wideToUtf8(atom.text); break;
            case AtomKind::Break: out += "break"; break;
            case AtomKind::Paragraph: out += "para " + std::to_string(atom.value); break;
            case AtomKind::Move: out += "move " + std::to_string(atom.value); break;
            case AtomKind::LineHeight: out += "height " + std::to_string(atom.value); break;
            case AtomKind::Image: out += "img " + utility::wideToUtf8(atom.image.name); break;
        }
        out += styleOf(parsed.styles[size_t(atom.style)]);
    }
    return out;
}

ParsedText parse(const std::wstring& text) {
    Style base;
    base.color = 0xFF000000;
    return ParseHtmlText(nullptr, base, text);
}

TEST(HtmlParse, TagsBecomeAtomsInTheirStyles) {
    struct Case {
        const wchar_t* text;
        const char* atoms;
    } cases[] = {
        // Pen moves, line heights and paragraph spacings stay within 65536 pixels; only moves go left.
        {L"<x 20>a<x -7>b", "move 20|a|move -7|b"},
        {L"<x 99999999>a<x -99999999>", "move 65536|a|move -65536"},
        {L"<y -5>a<y 70000>", "height 0|a|height 65536"},
        // A closing paragraph spaces like the paragraph it closes, the innermost first.
        {L"<p 3>a<p 9>b</p>c</p>d", "para 3|a|para 9|b|para 9|c|para 3|d"},
        {L"</p>a", "para 0|a"},
        // "v" changes the current style in place: no closing tag undoes it, the enclosing tag's end does.
        {L"<v center>a</v>b", "a{center}|b{center}"},
        {L"<b><v top>a</b>b", "a{b}{top}|b"},
        // A selection toggles.
        {L"<s>a<s>b</s>c</s>d", "a{s}|b|c{s}|d"},
        // Links are numbered in order; their targets are trimmed.
        {L"<a  one >x</a><a two>y</a>", "x{a0}{#FF0000FF}|y{a1}{#FF0000FF}"},
        // "i" with a description is an inline picture in the current style, not italic.
        {L"<b><i file='ok.png'>x</b>", "img ok.png{b}|x{b}"},
        {L"<i>x</i>", "x{i}"},
        {L"<c #FF00FF00><a t>x</a></c>", "x{a0}{#FF0000FF}"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(parse(c.text)), c.atoms) << utility::wideToUtf8(c.text);
}

TEST(HtmlParse, LinkTargetsAreKeptPerLink) {
    ParsedText parsed = parse(L"<a https://example.test/a>one</a> <a  b >two</a>");
    EXPECT_EQ(parsed.linkTargets, (std::vector<std::wstring>{L"https://example.test/a", L"b"}));
}

TEST(HtmlParse, DeepNestingEndsBackInTheBaseStyle) {
    // Past the depth limit the innermost style is replaced instead of stacked; closing every tag still
    // returns to the base style.
    std::wstring text;
    for (int i = 0; i < 1000; ++i) text += i % 2 ? L"<u>" : L"<b>";
    text += L"deep";
    for (int i = 0; i < 1000; ++i) text += i % 2 ? L"</b>" : L"</u>";
    text += L"out";
    EXPECT_EQ(describe(parse(text)), "deep{b}{u}|out");
}

}  // namespace
