// Right-to-left languages: which locales read right to left, the mirrored alignment, and where the
// painters put the words of an Arabic text (its first word at the right, also next to Latin words and
// digits, in plain and in formatted text).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "render_test_support.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/render_html.h"
#include "skinui/render/render_text.h"
#include "skinui/resources/language_table.h"
#include "utility/text_codec.h"

using namespace SkinUI;
using namespace render_test;

namespace {

using TextDirection = CleanToolkit;

TEST_F(TextDirection, TheUiLanguageDecidesTheReadingOrder) {
    struct Case {
        const wchar_t* locale;
        bool rtl;
    } cases[] = {
        {L"ar_IL", true},  {L"fa_IR", true},  {L"he_IL", true},   {L"ur_PK.UTF-8", true},
        {L"AR_eg", true},  {L"ar", true},     {L"ckb_IQ", true},  {L"en_US", false},
        {L"zh_CN", false}, {L"tr_TR", false}, {L"arn_CL", false},  // Mapuche: "ar" is only its prefix
        {L"far", false},   {L"", false},      {L"عر", false},
    };
    for (const Case& c : cases) {
        const std::string what = utility::wideToUtf8(c.locale);
        EXPECT_EQ(IsRightToLeftLocale(c.locale), c.rtl) << what;
        CPaintManagerUI::SetCurrentLanguage(c.locale, L"");
        EXPECT_EQ(UiReadingStyle(), c.rtl ? TextStyle::RtlReading : 0u) << what;
    }
}

TEST_F(TextDirection, RightToLeftMirrorsLeftAndRightAndKeepsTheCentre) {
    using namespace TextStyle;
    struct Case {
        unsigned style;
        unsigned expected;
    } cases[] = {
        {Left | VCenter, Left},
        {Right, Right},
        {Center | SingleLine, Center},
        {Left | RtlReading, Right},
        {Right | RtlReading | Bottom, Left},
        {Center | RtlReading, Center},
    };
    for (const Case& c : cases) EXPECT_EQ(VisualAlignment(c.style), c.expected) << std::hex << c.style;
}

int columnInk(Canvas& canvas, int x) {
    int sum = 0;
    for (int y = 0; y < canvas.height(); ++y) sum += 255 - green(canvas.at(x, y));
    return sum;
}

// The toolkit in Arabic, as the installer runs it for ar_IL.
class ArabicText : public CleanToolkit {
protected:
    void SetUp() override {
        CleanToolkit::SetUp();
        CPaintManagerUI::SetCurrentLanguage(L"ar_IL", L"en_US");
    }
    void draw(Canvas& canvas, bool html, const std::wstring& text, unsigned style) {
        SkinRect rect{0, 0, canvas.width(), canvas.height()};
        if (html) {
            DrawHtmlText(canvas.cr(), &manager_, rect, text, kBlack, -1, style);
        } else {
            DrawText(canvas.cr(), &manager_, rect, text, kBlack, -1, style);
        }
    }
    CPaintManagerUI manager_;
};

TEST_F(ArabicText, TheFirstWordIsDrawnAtTheRightEdgeOfALeftAlignedLabel) {
    const std::wstring first = L"مرحبا";
    struct Case {
        const char* what;
        bool html;
        std::wstring text;   // begins with `alone`
        std::wstring alone;  // the first word, as the text writes it
        unsigned extra = 0;
    } cases[] = {
        {"plain, Arabic only", false, first + L" بالعالم", first},
        {"plain, with Latin and digits", false, first + L" Nimbaro 9 " + L"بالعالم", first},
        {"plain, wrapped", false, first + L" بالعالم", first, TextStyle::WordBreak},
        {"formatted, Arabic only", true, first + L" بالعالم", first},
        {"formatted, with Latin and digits", true, first + L" Nimbaro 9 " + L"بالعالم", first},
        {"formatted, first word bold", true, L"<b>" + first + L"</b> بالعالم <c #FF0000>Nimbaro</c>",
         L"<b>" + first + L"</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned style =
            TextStyle::Left | TextStyle::VCenter | (c.extra ? c.extra : TextStyle::SingleLine) | UiReadingStyle();
        Canvas whole(300, 30), word(300, 30);
        draw(whole, c.html, c.text, style);
        draw(word, c.html, c.alone, style);
        const Ink ink = inkOf(word);
        ASSERT_LT(ink.left, ink.right);
        // "Left" in a right-to-left language is the right edge.
        EXPECT_GE(ink.right, 294);
        EXPECT_GE(inkOf(whole).right, 294);
        // The first word is what the whole text shows at its right end: the same ink in every column (a
        // formatted line may sit its pieces a pixel lower than the word alone).
        std::vector<int> differing;
        for (int x = ink.left; x <= ink.right; ++x) {
            if (columnInk(whole, x) != columnInk(word, x)) differing.push_back(x);
        }
        EXPECT_TRUE(differing.empty()) << differing.size()
                                       << " columns differ, from x = " << (differing.empty() ? -1 : differing.front());
        // And the rest lies to its left.
        EXPECT_LT(inkOf(whole).left, ink.left - 20);
    }
}

TEST_F(ArabicText, FormattedPiecesAreInReadingOrderFromTheRightAndLinksCoverTheirWords) {
    Canvas canvas(1, 1);
    const unsigned style = TextStyle::Left | TextStyle::SingleLine | UiReadingStyle();
    // A link of two Arabic words followed by a Latin name.
    THtmlLayout layout = LayoutHtmlText(canvas.cr(), &manager_, {0, 0, 300, 30}, L"<a terms>شروط الاستخدام</a> Nimbaro",
                                        kBlack, -1, style);
    auto pieceOf = [&](const std::wstring& text) -> const THtmlPiece* {
        for (const THtmlPiece& p : layout.pieces) {
            if (p.text == text) return &p;
        }
        return nullptr;
    };
    const THtmlPiece* terms = pieceOf(L"شروط");
    const THtmlPiece* ofUse = pieceOf(L"الاستخدام");
    const THtmlPiece* name = pieceOf(L"Nimbaro");
    ASSERT_TRUE(terms && ofUse && name);
    EXPECT_GE(terms->rect.right, 298);
    EXPECT_LE(ofUse->rect.right, terms->rect.left);
    EXPECT_LE(name->rect.right, ofUse->rect.left);
    // The link is one part spanning both of its words.
    ASSERT_EQ(layout.links.size(), 1u);
    EXPECT_EQ(layout.links[0].rect.left, ofUse->rect.left);
    EXPECT_EQ(layout.links[0].rect.right, terms->rect.right);
}

// Tags are style runs of one paragraph: the bracket pairs, the joining of letters and the direction of the
// text hold across them, so a coloured part draws exactly as the same text without tags.
TEST_F(ArabicText, TagsDoNotBreakBracketPairsJoiningOrDirection) {
    struct Case {
        const char* what;
        std::wstring tagged;
        std::wstring plain;
    } cases[] = {
        {"a percentage in colour between brackets", L"جارٍ التنزيل (<c #000000>30%</c>)", L"جارٍ التنزيل (30%)"},
        {"brackets opened and closed in different runs", L"تنزيل <c #000000>(Tiny</c> Racer) الآن",
         L"تنزيل (Tiny Racer) الآن"},
        {"a word split by a tag keeps its letters joined", L"مرح<c #000000>با</c> بالعالم", L"مرحبا بالعالم"},
        {"a number isolated left to right",
         L"التقدم: \x2066"
         L"12M / 340M\x2069 (<c #000000>45%</c>)",
         L"التقدم: \x2066"
         L"12M / 340M\x2069 (45%)"},
    };
    const unsigned style = TextStyle::Left | TextStyle::Top | TextStyle::SingleLine | UiReadingStyle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas tagged(300, 30), plain(300, 30);
        draw(tagged, true, c.tagged, style);
        draw(plain, true, c.plain, style);
        const Ink ink = inkOf(plain);
        ASSERT_LT(ink.left, ink.right);
        EXPECT_EQ(inkOf(tagged).left, ink.left);
        // Where two colour runs meet, their edge pixels are blended apart: up to a pixel's ink per column.
        std::vector<int> differing;
        for (int x = 0; x < 300; ++x) {
            if (std::abs(columnInk(tagged, x) - columnInk(plain, x)) > 255) differing.push_back(x);
        }
        EXPECT_TRUE(differing.empty()) << differing.size()
                                       << " columns differ, from x = " << (differing.empty() ? -1 : differing.front());
    }
}

TEST_F(ArabicText, ArabicWordsInALeftToRightTextStillReadFromTheRight) {
    CPaintManagerUI::SetCurrentLanguage(L"en_US", L"");
    Canvas canvas(1, 1);
    THtmlLayout layout = LayoutHtmlText(canvas.cr(), &manager_, {0, 0, 300, 30}, L"Install مرحبا بالعالم now", kBlack,
                                        -1, TextStyle::Left | TextStyle::SingleLine | UiReadingStyle());
    std::vector<std::wstring> order;  // words from left to right
    std::vector<const THtmlPiece*> words;
    for (const THtmlPiece& p : layout.pieces) {
        if (p.text != L" ") words.push_back(&p);
    }
    std::sort(words.begin(), words.end(), [](auto* a, auto* b) { return a->rect.left < b->rect.left; });
    for (const THtmlPiece* p : words) order.push_back(p->text);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Install", L"بالعالم", L"مرحبا", L"now"}));
    EXPECT_LE(words.front()->rect.left, 1);
}

}  // namespace
