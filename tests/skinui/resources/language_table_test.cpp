/*
 * Loads tab-separated language tables and checks which text each identifier gets. The first two
 * rows name the columns: a row of language codes and a row of language names, each opened by its
 * kind cells. Every later row starts with Label and an identifier, then holds one text per code
 * column, and the column whose code matches the current language exactly supplies the text. The
 * fixture clears the strings, sets the language, then loads, and reads back through
 * GetLanguageString. Tests at the end cover ResolveText, which swaps in a known "@identifier", and
 * getText, which enters an absent identifier as its own text.
 */
#include "skinui/resources/language_table.h"

#include <gtest/gtest.h>

#include "support/skinui/skin_archive.h"
#include "support/test_env.h"
#include "utility/text_codec.h"

using namespace SkinUI;
using namespace skin_test;

namespace {

// The nineteen codes in header column order: language i's text is the cell i+2 of a row, after
// Label and the identifier, e.g. en_US is the fifth cell.
const char* const kCodes[] = {"zh_CN", "zh_TW", "en_US", "ko_KR", "vi_VN", "th_TH", "in_ID", "ja_JP", "ru_RU", "pt_PT",
                              "es_ES", "ar_IL", "tr_TR", "fr_FR", "de_DE", "it_IT", "fa_IR", "ms_MY", "uk_UA"};

// Builds the two header rows from kCodes with CRLF endings; each starts with the two cells naming
// its kind, Code and language_code, then Language and language_name.
std::string header() {
    std::string codes = "Code\tlanguage_code", names = "Language\tlanguage_name";
    for (const char* code : kCodes) {
        codes += std::string("\t") + code;
        names += std::string("\tname of ") + code;
    }
    return codes + "\r\n" + names + "\r\n";
}

class LanguageTable : public CleanToolkit {
protected:
    // Clears earlier strings first so each case sees only its own table, and sets the language
    // before the table is loaded.
    void load(const std::string& table, const std::wstring& language) {
        ClearLanguageStrings();
        CPaintManagerUI::SetCurrentLanguage(language, L"en_US");
        LoadLanguageTable(reinterpret_cast<const uint8_t*>(table.data()), table.size());
    }
    // Maps a missing identifier to "<absent>" so that a missing text and an empty text stay
    // distinguishable in expectations.
    static std::wstring text(const std::wstring& id) { return GetLanguageString(id).value_or(L"<absent>"); }
};

// The one data row has texts only for the first four codes (zh_CN, zh_TW, en_US, ko_KR), so later
// columns exercise the short-row path.
TEST_F(LanguageTable, ColumnOfTheCurrentLanguageOrElseTheFirstLanguageColumn) {
    std::string table = header() +
                        "Label\tButton_install_now\t\xE5\xAE\x89\xE8\xA3\x85\t\xE5\xAE\x89\xE8\xA3\x9D\tInstall\t"
                        "\xEC\x84\xA4\xEC\xB9\x98\r\n";
    struct Case {
        std::wstring language;
        std::wstring expected;
    } cases[] = {
        {L"en_US", L"Install"},      {L"zh_TW", L"\x5B89\x88DD"},
        {L"ko_KR", L"\xC124\xCE58"}, {L"id_ID", L"\x5B89\x88C5"},  // absent: the zh_CN column
        {L"en_us", L"\x5B89\x88C5"},                               // codes match in their own letter case only
        {L"ja_JP", L"<absent>"},                                   // the row is too short for that column
    };
    for (const Case& c : cases) {
        load(table, c.language);
        EXPECT_EQ(text(L"Button_install_now"), c.expected) << utility::wideToUtf8(c.language);
    }
}

// Appends a probe row whose value i sits under column i; loading with kCodes[i] must return "value
// i", which holds only if the shipped header lists the codes in that order. The leading CRLF ends
// the shipped file's last line in case it has no line break, and an empty line left over vanishes.
TEST_F(LanguageTable, ShippedTableHasTheNineteenLanguagesInOrder) {
    std::string shipped = testing_support::readFile(std::string(NIMBARO_SOURCE_DIR) + "/skin/multi_language.tsv");
    ASSERT_FALSE(shipped.empty());
    std::string row = "\r\nLabel\tprobe";
    for (int i = 0; i < 19; ++i) row += "\tvalue " + std::to_string(i);
    for (int i = 0; i < 19; ++i) {
        load(shipped + row, utility::utf8ToWide(kCodes[i]));
        EXPECT_EQ(text(L"probe"), L"value " + std::to_wstring(i)) << kCodes[i];
    }
}

// A table loads only if row one reads Code and language_code, and row two reads Language and
// language_name, both case-sensitive.
TEST_F(LanguageTable, HeaderRowsMustNameTheirKind) {
    const std::string row = "Label\tsure\tA\tB\tOK\r\n";
    struct Case {
        const char* what;
        std::string table;
        bool loaded;
    } cases[] = {
        {"both header cells", "Code\tlanguage_code\tzh_CN\tzh_TW\ten_US\nLanguage\tlanguage_name\n" + row, true},
        {"wrong code cell", "Code\tlanguage_codes\tzh_CN\tzh_TW\ten_US\nLanguage\tlanguage_name\n" + row, false},
        {"wrong name cell", "Code\tlanguage_code\tzh_CN\tzh_TW\ten_US\nLanguage\tLanguage_name\n" + row, false},
        {"one cell in row 1", "language_code\nLanguage\tlanguage_name\n" + row, false},
        {"no second row", "Code\tlanguage_code\tzh_CN\tzh_TW\ten_US", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        load(c.table, L"en_US");
        EXPECT_EQ(text(L"sure"), c.loaded ? L"OK" : L"<absent>") << c.what;
    }
}

// CRLF, LF and lone CR each end a line, blank lines are dropped, leading tabs before Label are
// skipped, and a trailing tab adds no text.
TEST_F(LanguageTable, LinesSplitAtEveryKindOfBreakAndEmptyOnesVanish) {
    std::string table = header() +
                        "Label\tcrlf\ta\tb\tCRLF\r\n"
                        "\r\n\r\n"
                        "Label\tlf\ta\tb\tLF\n"
                        "Label\tcr\ta\tb\tCR\r"
                        "\t\tLabel\tleading_tabs\ta\tb\tLEADING\n"
                        "Label\tempty_cells\t\t\tEMPTY\n"
                        "Label\ttrailing_tab\ta\tb\tTRAILING\t\n"
                        "Label\tlast\ta\tb\tLAST";
    load(table, L"en_US");
    EXPECT_EQ(text(L"crlf"), L"CRLF");
    EXPECT_EQ(text(L"lf"), L"LF");
    EXPECT_EQ(text(L"cr"), L"CR");
    EXPECT_EQ(text(L"leading_tabs"), L"LEADING");
    EXPECT_EQ(text(L"empty_cells"), L"EMPTY");
    EXPECT_EQ(text(L"trailing_tab"), L"TRAILING");
    EXPECT_EQ(text(L"last"), L"LAST");

    load(table, L"zh_CN");
    EXPECT_EQ(text(L"empty_cells"), L"");  // two neighbouring tabs: an empty text, not a missing one
}

TEST_F(LanguageTable, RowWithAnEmptyFirstCellReadsItsIdentifierOneCellOver) {
    // With zh_CN current, the empty first cell drops out: confirm becomes the identifier and TW
    // lands in the zh_CN column, while sure is never entered.
    load(header() + "\tsure\tconfirm\tTW\tEN\r\n", L"zh_CN");
    EXPECT_EQ(text(L"sure"), L"<absent>");
    EXPECT_EQ(text(L"confirm"), L"TW");  // the cells shifted left by one
}

// A row too short for the current column leaves the earlier text in place; a full row with the
// same identifier replaces it, so the last one wins.
TEST_F(LanguageTable, ShortRowsAreSkippedAndLaterRowsReplaceEarlierOnes) {
    load(header() +
             "Label\tkeep\tzh\ttw\tfirst\r\n"
             "Label\tkeep\tzh\r\n"  // too short for en_US: the earlier text stays
             "Label\treplace\tzh\ttw\told\r\n"
             "Label\treplace\tzh\ttw\tnew\r\n"
             "Label\r\n",  // no identifier at all
         L"en_US");
    EXPECT_EQ(text(L"keep"), L"first");
    EXPECT_EQ(text(L"replace"), L"new");
}

// The limit counts UTF-16 units, so the four-byte character counts as two: 511 plus 2 gives 513
// and it is dropped whole, while 510 plus 2 gives exactly 512 and it stays, with tail cut off.
TEST_F(LanguageTable, CellsAreCutAt512Utf16Units) {
    std::string astral = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
    struct Case {
        const char* what;
        std::string cell;
        std::wstring expected;
    } cases[] = {
        {"600 ASCII", std::string(600, 'a'), std::wstring(512, L'a')},
        {"exactly 512", std::string(512, 'b'), std::wstring(512, L'b')},
        {"a pair that would end past 512 is dropped whole", std::string(511, 'c') + astral, std::wstring(511, L'c')},
        {"a pair ending at 512 stays", std::string(510, 'd') + astral + "tail",
         std::wstring(510, L'd') + L"\U0001F600"},
    };
    for (const Case& c : cases) {
        load(header() + "Label\tlong\tzh\ttw\t" + c.cell + "\r\n", L"en_US");
        EXPECT_EQ(text(L"long"), c.expected) << c.what;
    }
}

// Reading ends at the first NUL byte, so rows after it are never entered even though the string's
// size includes them.
TEST_F(LanguageTable, NulByteEndsTheTable) {
    std::string table = header() + "Label\tbefore\ta\tb\tB\r\n";
    table += '\0';
    table += "Label\tafter\ta\tb\tA\r\n";
    load(table, L"en_US");
    EXPECT_EQ(text(L"before"), L"B");
    EXPECT_EQ(text(L"after"), L"<absent>");
}

// ResolveText changes the string in place only when it starts with "@" and the whole rest is a
// known identifier; "@" alone stays "@" even though the empty identifier has a text.
TEST_F(LanguageTable, ResolveTextReplacesOnlyKnownAtIdentifiers) {
    SetLanguageString(L"sure", L"OK");
    SetLanguageString(L"", L"empty id");
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"@sure", L"OK"}, {L"@prompt", L"@prompt"}, {L"@", L"@"},           {L"sure", L"sure"},
        {L"", L""},        {L" @sure", L" @sure"},   {L"@sure ", L"@sure "},  // the identifier is the whole rest
    };
    for (Case& c : cases) {
        ResolveText(c.in);
        EXPECT_EQ(c.in, c.out);
    }
    SetLanguageString(L"sure", L"Confirm");  // shows at the next resolution
    std::wstring again = L"@sure";
    ResolveText(again);
    EXPECT_EQ(again, L"Confirm");
}

// getText returns the text of a known identifier; an absent one is entered as its own text, so
// GetLanguageString finds it afterwards. It accepts both narrow and wide identifiers.
TEST_F(LanguageTable, GetTextEntersAnAbsentIdentifierAsItsOwnText) {
    SetLanguageString(L"cancel", L"Cancel");
    EXPECT_EQ(getText("cancel"), L"Cancel");
    EXPECT_FALSE(GetLanguageString(L"close_tip").has_value());
    EXPECT_EQ(getText("close_tip"), L"close_tip");
    EXPECT_EQ(GetLanguageString(L"close_tip"), std::optional<std::wstring>(L"close_tip"));
    EXPECT_EQ(getText(std::wstring(L"cancel")), L"Cancel");
}

}  // namespace
