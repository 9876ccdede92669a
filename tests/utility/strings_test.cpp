/*
 * Checks the string helpers and the text codec with table-driven cases: each row holds an input
 * and the expected result, and a loop runs the helper on it. Case folding, lowering and digit
 * tests are held to ASCII. Splitting and key/value parsing are checked on empty pieces and
 * repeated keys, and the codec on byte counts, null input and invalid UTF-8.
 */
#include <gtest/gtest.h>

#include "utility/strings.h"
#include "utility/text_codec.h"

using namespace utility;

namespace {

TEST(Strings, TrimOnlySpaces) {
    struct Case {
        std::wstring in, out;
    } cases[] = {{L"  a b  ", L"a b"}, {L"", L""}, {L"   ", L""}, {L"\ta\t", L"\ta\t"}, {L"x", L"x"}};
    // Cases are copied because trim works in place; the tab row shows that only spaces are cut.
    for (auto c : cases) {
        trim(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(Strings, ToLowerChangesAsciiOnly) {
    std::wstring s = L"AbC\x00C4\x0416";
    toLower(s);
    EXPECT_EQ(s, L"abc\x00C4\x0416");
}

// Only A-Z and a-z meet: neighbours that differ in the same bit ('@' and '`', '[' and '{'), letters beyond
// ASCII and the locale's case rules (the Turkish dotted I) stay apart.
TEST(Strings, EqualsNoCaseFoldsAsciiLettersOnly) {
    struct Case {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"Content-Length", "content-LENGTH", true},
        {"", "", true},
        {"HTTPS://", "https://", true},
        {"ETag", "ETa", false},
        {"ETa", "ETag", false},
        {"@", "`", false},
        {"[", "{", false},
        {"\xC4", "\xE4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal);
        // The wide overload gets the same characters widened one by one and must agree on every
        // row.
        EXPECT_EQ(equalsNoCase(std::wstring(c.a.begin(), c.a.end()), std::wstring(c.b.begin(), c.b.end())), c.equal);
    }
    // The explicit length keeps the embedded NUL inside the string.
    EXPECT_TRUE(equalsNoCase(std::string("a\0B", 3), std::string("A\0b", 3))) << "a NUL is a character like others";
    EXPECT_FALSE(equalsNoCase(L"\x0130", L"i")) << "capital I with a dot";
    EXPECT_FALSE(equalsNoCase(L"\x00C4", L"\x00E4")) << "letters beyond ASCII keep their case";
    // 0x0141 has the low byte 0x41, the code of 'A', so folding by the low byte alone would match
    // them.
    EXPECT_FALSE(equalsNoCase(L"\x0141", L"A")) << "a wide character whose low byte is a letter";
}

TEST(Strings, SplitKeepsEmptyPieces) {
    struct Case {
        std::wstring text, delimiter;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {L"a, b,,c", L",", {L"a", L"b", L"", L"c"}},
        {L"a|b|", L"|", {L"a", L"b", L""}},
        {L"abc", L",", {L"abc"}},
        {L"", L",", {}},
        {L"a,b", L"", {}},
        {L"k=v || x=y", L"||", {L"k=v", L"x=y"}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> out;
        // Pieces lose surrounding spaces ("a, b" yields "b"), and an empty text or an empty
        // delimiter yields no pieces at all.
        split(c.text, c.delimiter, out);
        EXPECT_EQ(out, c.pieces) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(Strings, ParseKeyValues) {
    StringMap map;
    // Keys are trimmed and lowered, and values are trimmed. Lines without "=" or with an empty key
    // are dropped, only the first "=" splits, and the later "lang" overwrites the first, leaving
    // two entries.
    parseKeyValues({L"  Lang = zh_CN ", L"no separator", L" =empty key", L"Path=/a=b", L"lang=en_US"}, L"=", map);
    std::wstring v;
    ASSERT_TRUE(lookup(map, L"lang", v));
    EXPECT_EQ(v, L"en_US");  // the later line wins
    ASSERT_TRUE(lookup(map, L"path", v));
    EXPECT_EQ(v, L"/a=b");
    EXPECT_FALSE(lookup(map, L"Lang", v));
    EXPECT_EQ(map.size(), 2u);

    StringMap first;
    parseKeyValues({L"  Lang = zh_CN "}, L"=", first);
    ASSERT_TRUE(lookup(first, L"lang", v));
    EXPECT_EQ(v, L"zh_CN");
}

TEST(Strings, IsAllDigits) {
    EXPECT_TRUE(isAllDigits(L""));
    EXPECT_TRUE(isAllDigits(L"0123456789"));
    EXPECT_FALSE(isAllDigits(L"12a"));
    EXPECT_FALSE(isAllDigits(L" 1"));
    EXPECT_FALSE(isAllDigits(L"\x0661"));  // Arabic-Indic one is not an ASCII digit
}

TEST(TextCodec, PrimitivesHonourCounts) {
    // Counts are in bytes: -1 reads to the NUL, 3 ends after the two-byte sequence, 2 cuts that
    // sequence into U+FFFD, and other negative counts or a null pointer give an empty result.
    const char* text = "h\xC3\xA9llo";
    EXPECT_EQ(multiByteToWide(text, -1, kCodePageUtf8), L"h\x00E9llo");
    EXPECT_EQ(multiByteToWide(text, 3, kCodePageUtf8), L"h\x00E9");
    EXPECT_EQ(multiByteToWide(text, 2, kCodePageUtf8), L"h\xFFFD");
    EXPECT_EQ(multiByteToWide(text, -2, kCodePageUtf8), L"");
    EXPECT_EQ(multiByteToWide(nullptr, -1, kCodePageUtf8), L"");
    EXPECT_EQ(wideToMultiByte(L"ab", -1, kCodePageAnsi), "ab");
    EXPECT_EQ(wideToMultiByte(L"ab", -3, kCodePageAnsi), "");
}

TEST(TextCodec, AnsiIsUtf8AndLosesNothing) {
    std::wstring text = L"\x4E2D\x6587 \x0130";
    EXPECT_EQ(ansiToWide(wideToAnsi(text)), text);
    EXPECT_EQ(ansiToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(ansiToUtf8(""), "");
    EXPECT_EQ(utf8ToWide("\xFF"), L"\xFFFD");
}

}  // namespace
