// Texts that carry a name or a number, per language: placeholders filled where the language puts them, and
// the language's own colon and percent forms, all read from the shipped string table.
#include <gtest/gtest.h>

#include <string>

#include "skinui/core/paint_manager.h"
#include "skinui/resources/language_table.h"
#include "support/test_env.h"
#include "ui/language_forms.h"
#include "ui/progress_format.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

// Each case fills only "name". The expectations show a single pass over the pattern. The value is
// inserted as given and never scanned again. A placeholder not given, such as {percent}, stays as
// written, and so does an unclosed "{name". In "{{name}}" only the inner "{name}" is replaced, so
// "{X}" keeps the outer braces.
TEST(Placeholders, FillOnlyTheNamedOnesAndNeverTheirValues) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        std::wstring filled;
    } cases[] = {
        {L"Downloading {name}", L"Game", L"Downloading Game"},
        {L"{name} indiriliyor", L"Oyun", L"Oyun indiriliyor"},
        {L"{name}: {name}", L"A", L"A: A"},
        {L"{name}", L"{name} and {percent}", L"{name} and {percent}"},  // a game's name is not a pattern
        {L"{percent} of {name}", L"X", L"{percent} of X"},              // not given: kept as written
        {L"{name", L"X", L"{name"},
        {L"{{name}}", L"X", L"{X}"},
        {L"", L"X", L""},
        {L"no placeholder", L"X", L"no placeholder"},
    };
    // The pattern is converted to UTF-8 for the failure message, so a failing case can be told
    // apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(ui::fillPlaceholders(c.pattern, {{L"name", c.name}}), c.filled) << utility::wideToUtf8(c.pattern);
}

// Loads the shipped table in `language` for one test and English again afterwards.
class InLanguage {
public:
    // The language and its strings are set through static SkinUI calls, so they outlive this
    // object unless the destructor sets them back.
    explicit InLanguage(const wchar_t* language) { load(language); }
    // Setting English back at the end of each scope means the next case, and any later test in the
    // process, starts from the fixture's language.
    ~InLanguage() { load(L"en_US"); }

private:
    // The strings are cleared before loading, so only entries from this load of the table are
    // present for the new language.
    static void load(const wchar_t* language) {
        SkinUI::ClearLanguageStrings();
        SkinUI::CPaintManagerUI::SetCurrentLanguage(language, L"en_US");
        // The table is read from the skin folder in the source tree and handed over as raw bytes
        // with their count.
        std::string table = testing_support::readFile(NIMBARO_SOURCE_DIR "/skin/multi_language.tsv");
        SkinUI::LoadLanguageTable(reinterpret_cast<const uint8_t*>(table.data()), table.size());
    }
};

// Every language formats the same download: package 1 of 1 at 45 of 100 MiB. A single package
// shows no "(1/2)" counter. The expectations show each language's colon and percent form: a
// full-width colon in Chinese and Japanese, a leading percent sign in Turkish, a no-break space
// before the French colon with a narrow no-break space before the percent, and a no-break space
// before the German percent.
TEST(LanguageForms, NameColonAndPercentWhereEachLanguagePutsThem) {
    // MiB is 1024 * 1024, so 45 * MiB prints as "45M" on the game page and as "45.00M" in the
    // installer's size text.
    constexpr uint64_t MiB = 1048576;
    struct Case {
        const wchar_t* language;
        std::wstring gamePage;    // one package, 45 of 100 MiB
        std::wstring installing;  // "Label_installingapp_waiting"
        std::wstring status;      // the installer's download at 45 %
        std::wstring sizes;       // and its sizes
    } cases[] = {
        {L"en_US", L"Downloading Game: 45M / 100M (<c #268fd6>45%</c>)", L"Installing Game", L"Downloading...(45%)",
         L"45.00M/100.00M"},
        {L"zh_CN",
         L"正在下载Game\xFF1A"
         L"45M / 100M (<c #268fd6>45%</c>)",
         L"正在安装Game", L"正在下载...(45%)", L"45.00M/100.00M"},
        {L"ja_JP",
         L"Gameをダウンロード中\xFF1A"
         L"45M / 100M (<c #268fd6>45%</c>)",
         L"Gameをインストール中", L"ダウンロード中...(45%)", L"45.00M/100.00M"},
        {L"tr_TR", L"Game indiriliyor: 45M / 100M (<c #268fd6>%45</c>)", L"Game yükleniyor", L"İndiriliyor...(%45)",
         L"45.00M/100.00M"},
        {L"fr_FR", L"Téléchargement de Game\xA0: 45M / 100M (<c #268fd6>45\x202F%</c>)", L"Installation de Game",
         L"Téléchargement...(45\x202F%)", L"45.00M/100.00M"},
        {L"de_DE", L"Game wird heruntergeladen: 45M / 100M (<c #268fd6>45\xA0%</c>)", L"Game wird installiert",
         L"Wird heruntergeladen...(45\xA0%)", L"45.00M/100.00M"},
        // Numbers and sizes are isolated left to right inside right-to-left text.
        {L"ar_IL",
         L"جارٍ تنزيل Game: \x2066"
         L"45M / 100M\x2069 (<c #268fd6>\x2066"
         L"45%\x2069</c>)",
         L"جارٍ تثبيت Game",
         L"جارٍ التنزيل...(\x2066"
         L"45%\x2069)",
         L"\x2066"
         L"45.00M/100.00M\x2069"},
        {L"fa_IR",
         L"در حال دانلود Game: \x2066"
         L"45M / 100M\x2069 (<c #268fd6>\x2066"
         L"45%\x2069</c>)",
         L"در حال نصب Game",
         L"در حال دانلود...(\x2066"
         L"45%\x2069)",
         L"\x2066"
         L"45.00M/100.00M\x2069"},
    };
    // Each iteration has its own InLanguage, so the table goes back to English before the next
    // language loads.
    for (const Case& c : cases) {
        SCOPED_TRACE(utility::wideToUtf8(c.language));
        InLanguage language(c.language);
        // The forms are read only after the language is loaded, so they belong to the case's
        // language and not to the previous one.
        const ui::LanguageForms forms = ui::currentLanguageForms();
        EXPECT_EQ(ui::apkProgressText(SkinUI::getText("progress_downloading_label2"), L"Game", 1, 1, 45 * MiB,
                                      100 * MiB, forms),
                  c.gamePage);
        EXPECT_EQ(ui::textWithName("Label_installingapp_waiting", L"Game"), c.installing);
        // The market stays "en" for every language. It is the market, not the language, that
        // decides whether the percentage appears, so each status here includes it.
        ui::NetProgressView view =
            ui::netProgressView(45, 45 * MiB, 100 * MiB, L"en", SkinUI::getText("Label_downloading"), forms);
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(view.sizes, c.sizes);
    }
}

}  // namespace
}  // namespace ui_test
