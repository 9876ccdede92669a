// The language bundles: the loader that fills the model's strings and the three-attempt load from the skin.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "skinui/core/paint_manager.h"
#include "skinui/resources/resource_module.h"
#include "support/log_capture.h"
#include "support/skinui/skin_archive.h"
#include "support/test_env.h"
#include "utility/text_codec.h"

namespace fs = std::filesystem;
using Strings = std::map<std::wstring, std::wstring>;

namespace {

// A bundle as the skin ships them: declaration, "StringBundle" root, one "String" per entry (UTF-8).
std::string bundle(const std::vector<std::pair<std::string, std::string>>& entries, const char* root = "StringBundle") {
    // Entry values are inserted without escaping, so test cases spell entities such as "&lt;"
    // themselves.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + std::string(root) + " ver=\"100\">\n";
    for (const auto& [id, value] : entries) text += "  <String id=\"" + id + "\">" + value + "</String>\n";
    return text + "</" + root + ">\n";
}

// The model's text for `id`, "" when it has none.
std::wstring stringOf(const DownloaderModel& model, const std::wstring& id) {
    // Returns an empty string for a missing id; a test therefore cannot tell a missing id from one
    // whose text is empty.
    auto it = model.strings().find(id);
    return it == model.strings().end() ? std::wstring() : it->second;
}

class LanguageBundle : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Both the config singleton and the toolkit's skin resources are process-wide, so both are
    // reset before and after each test.
    static void reset() {
        ConfigImp::instance()->reset();
        SkinUI::CPaintManagerUI::ResetSkinResources();
    }

    // Writes language/downloader_<code>.xml into the skin folder the toolkit looks in first.
    void putBundle(const std::string& code, const std::string& bytes) {
        fs::path path = fs::path(skin_.path()) / "language" / ("downloader_" + code + ".xml");
        fs::create_directories(path.parent_path());
        testing_support::writeFile(path.string(), bytes);
        // Points the toolkit at the skin folder after writing the file; calling it for each bundle
        // just sets the same path again.
        SkinUI::CPaintManagerUI::SetResourcePath(utility::utf8ToWide(skin_.path()));
    }

    // The log lines of the bundle load, in order.
    std::vector<std::wstring> loadLines() const {
        std::vector<std::wstring> lines;
        for (const auto& line : log_.lines()) {
            if (line.starts_with(L"load language") || line.starts_with(L"language load") ||
                line.starts_with(L"get resource")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // home_ gives each test its own home folder, skin_ is the skin folder that putBundle writes
    // into, and log_ collects the log lines.
    testing_support::IsolatedHome home_;
    testing_support::TempDir skin_;
    testing_support::LogCapture log_;
};

TEST_F(LanguageBundle, LoadLanguageTakesTheStringEntries) {
    struct Case {
        const char* what;
        std::string text;
        bool loaded;
        Strings strings;
    } cases[] = {
        {"bundle",
         bundle({{"Title_wndTitle", "Nimbaro Installer"}, {"sure", "OK"}}),
         true,
         {{L"Title_wndTitle", L"Nimbaro Installer"}, {L"sure", L"OK"}}},
        {"the root's name is not checked", bundle({{"a", "A"}}, "Strings"), true, {{L"a", L"A"}}},
        {"entities decoded",
         bundle({{"protocol_accept_btn", "&lt;u #666666&gt;license&lt;/u&gt;"}, {"amp", "R&amp;D &#65;"}}),
         true,
         {{L"protocol_accept_btn", L"<u #666666>license</u>"}, {L"amp", L"R&D A"}}},
        {"the later id wins",
         bundle({{"x", "first"}, {"y", "Y"}, {"x", "second"}}),
         true,
         {{L"x", L"second"}, {L"y", L"Y"}}},
        {"empty id or text adds nothing",
         "<StringBundle><String id=\"x\"></String><String>y</String><String id=\"\">z</String>"
         "<String id=\"e\"/><String id=\"ok\">1</String></StringBundle>",
         true,
         {{L"ok", L"1"}}},
        {"only String children of the root",
         "<StringBundle><string id=\"lower\">1</string><Other id=\"o\">2</Other>"
         "<Group><String id=\"nested\">3</String></Group><String id=\"top\">4</String></StringBundle>",
         true,
         {{L"top", L"4"}}},
        {"blanks kept", bundle({{"spaced", "  two  words "}}), true, {{L"spaced", L"  two  words "}}},
        {"no entry at all", "<StringBundle ver=\"100\"/>", true, {}},
        {"not ended", "<StringBundle><String id=\"a\">x</String>", false, {}},
        {"two roots", "<StringBundle/><StringBundle/>", false, {}},
        {"empty text", "", false, {}},
        {"truncated inside a tag", "<StringBundle><String id=\"a", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model for each case, so no strings carry over from an earlier case.
        DownloaderModel model;
        std::wstring text = utility::utf8ToWide(c.text);
        // The log is cleared before the load, so lines[0] always belongs to this case's load.
        log_.clear();
        EXPECT_EQ(model.loadLanguage(text), c.loaded);
        EXPECT_EQ(model.strings(), c.strings);
        std::vector<std::wstring> lines = loadLines();
        ASSERT_FALSE(lines.empty());
        // The first line reports the length of the wide text; the "empty text" case, for example,
        // gives "load language length 0".
        EXPECT_EQ(lines[0], L"load language length " + std::to_wstring(text.size()));
        if (c.loaded) {
            EXPECT_EQ(lines.size(), 1u);
        } else {
            // A failed parse adds exactly one error line, which repeats the length, and it leaves
            // the model's strings unchanged.
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_TRUE(lines[1].starts_with(L"language load from string error. length:" +
                                             std::to_wstring(text.size()) + L", error:"))
                << log_.dump();
        }
    }
}

TEST_F(LanguageBundle, StringsAreNeverCleared) {
    DownloaderModel model;
    // Loads merge rather than replace: the second load changes only "b", and the broken third load
    // changes nothing.
    ASSERT_TRUE(model.loadLanguage(utility::utf8ToWide(bundle({{"a", "1"}, {"b", "2"}}))));
    ASSERT_TRUE(model.loadLanguage(utility::utf8ToWide(bundle({{"b", "3"}}))));
    EXPECT_FALSE(model.loadLanguage(L"<broken>"));
    EXPECT_EQ(model.strings(), (Strings{{L"a", L"1"}, {L"b", L"3"}}));
}

// The chosen locale decides the market and so the bundle; codes without a bundle of their own read "en".
TEST_F(LanguageBundle, LocaleChoosesMarketAndBundle) {
    // Bundles exist only for these five codes, so "it" and "ua" must fall back to the "en" file.
    for (const char* code : {"en", "kr", "tr", "cn", "ar"}) putBundle(code, bundle({{"which", code}}));
    struct Case {
        const wchar_t* locale;
        const wchar_t* code;    // language code and market afterwards
        const wchar_t* bundle;  // the bundle read
    } cases[] = {
        {L"ko_KR", L"kr", L"kr"}, {L"tr_TR", L"tr", L"tr"}, {L"zh_CN", L"cn", L"cn"},
        {L"ar_IL", L"ar", L"ar"}, {L"en_US", L"en", L"en"}, {L"it_IT", L"it", L"en"},
        {L"uk_UA", L"ua", L"en"}, {L"xx_XX", L"en", L"en"},  // an unknown locale means English
    };
    for (const auto& c : cases) {
        // The case's index, worked out by pointer difference, stands in for the wide locale
        // string, which cannot be streamed into the message.
        SCOPED_TRACE(testing::Message() << "locale #" << (&c - cases));
        // Loading a bundle sets the singleton's region code, so it is reset for each case before
        // the next locale is tried.
        ConfigImp::instance()->reset();
        DownloaderModel model;
        model.setResourceReader(&SkinUI::CPaintManagerUI::LoadFileData);
        log_.clear();
        EXPECT_TRUE(model.loadLanguageBundle(c.locale)) << log_.dump();
        EXPECT_EQ(model.getLocale(), c.locale);
        EXPECT_EQ(model.getLanguageCode(), c.code);
        EXPECT_EQ(ConfigImp::instance()->getRegionCode(), c.code);
        EXPECT_EQ(stringOf(model, L"which"), c.bundle);
        std::vector<std::wstring> lines = loadLines();
        ASSERT_FALSE(lines.empty());
        // The first log line names the file that was read; for "it_IT", for example, it is
        // "language/downloader_en.xml".
        EXPECT_EQ(lines[0], std::wstring(L"load language language/downloader_") + c.bundle + L".xml");
    }
}

// What the file's bytes become: UTF-8 with its byte-order mark, text cut at a NUL byte, bad bytes replaced.
TEST_F(LanguageBundle, BundleBytes) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string bytes;
        Strings strings;
    } cases[] = {
        {"byte-order mark and non-ASCII text",
         bom + bundle({{"ko", "\xEC\x84\xA4\xEC\xB9\x98"},
                       {"ar", "\xD8\xAA\xD8\xAB\xD8\xA8\xD9\x8A\xD8\xAA"},
                       {"ja", "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB"}}),
         {{L"ko", L"\uC124\uCE58"},
          {L"ar", L"\u062A\u062B\u0628\u064A\u062A"},
          {L"ja", L"\u30A4\u30F3\u30B9\u30C8\u30FC\u30EB"}}},
        {"a NUL byte ends the text", bundle({{"a", "x"}}) + std::string("\0<junk", 6), {{L"a", L"x"}}},
        {"invalid UTF-8",
         bundle({{"bad",
                  "a\xFF"
                  "b"}}),
         {{L"bad", L"a\uFFFDb"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same "en" file in the skin folder before a new model loads it.
        putBundle("en", c.bytes);
        DownloaderModel model;
        model.setResourceReader(&SkinUI::CPaintManagerUI::LoadFileData);
        EXPECT_TRUE(model.loadLanguageBundle(L"en_US")) << log_.dump();
        EXPECT_EQ(model.strings(), c.strings);
    }
}

// Every failed attempt is logged; the third failure gives up and keeps the strings the model had.
TEST_F(LanguageBundle, ThreeAttemptsThenGiveUp) {
    const std::wstring path = L"language/downloader_en.xml";
    struct Case {
        const char* what;
        const char* bytes;                     // null: no bundle file at all
        std::vector<std::wstring> perAttempt;  // starts of the log lines of one attempt
    } cases[] = {
        {"broken bundle",
         "<StringBundle><String id=\"a\">x</String>",
         {L"load language " + path, L"load language length ", L"language load from string error. length:"}},
        {"bundle missing", nullptr, {L"load language " + path, L"get resource error. "}},
        {"empty file", "", {L"load language " + path, L"get resource error. "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty folder; the "bundle missing" case points the toolkit at it, so no file is found
        // there.
        testing_support::TempDir otherSkin;
        if (c.bytes) {
            putBundle("en", c.bytes);
        } else {
            SkinUI::CPaintManagerUI::SetResourcePath(utility::utf8ToWide(otherSkin.path()));
        }
        DownloaderModel model;
        model.setResourceReader(&SkinUI::CPaintManagerUI::LoadFileData);
        // Seeding a string shows that a load which fails three times leaves the model's existing
        // strings in place.
        model.setStrings({{L"kept", L"1"}});
        log_.clear();
        // "it_IT" has no bundle of its own, so each attempt reads "language/downloader_en.xml".
        EXPECT_FALSE(model.loadLanguageBundle(L"it_IT"));
        EXPECT_EQ(model.strings(), (Strings{{L"kept", L"1"}}));
        std::vector<std::wstring> lines = loadLines();
        // Each of the three attempts logs the same sequence; the broken bundle, for example, gives
        // 3 lines per attempt, 9 in all. An empty file is reported like a missing one, with "get
        // resource error", not as a parse error.
        ASSERT_EQ(lines.size(), 3 * c.perAttempt.size()) << log_.dump();
        for (size_t i = 0; i < lines.size(); ++i) {
            // i modulo the per-attempt count picks the expected line within the current attempt.
            EXPECT_TRUE(lines[i].starts_with(c.perAttempt[i % c.perAttempt.size()])) << log_.dump();
        }
    }
}

// The program reads its bundles from the skin archive inside the executable, not from a folder.
TEST_F(LanguageBundle, ReadsTheBundleFromTheSkinArchive) {
    std::string kr = bundle({{"Title_wndTitle", "\xEC\x84\xA4\xEC\xB9\x98"}});
    std::vector<uint8_t> archive = skin_test::pack({
        {"language/downloader_kr.xml", {kr.begin(), kr.end()}},
        {"language/downloader_en.xml", skin_test::bytesOf(bundle({{"Title_wndTitle", "Installer"}}))},
    });
    testing_support::TempDir appDir;
    SkinUI::CResourceModule module(utility::utf8ToWide(appDir.path() + "/installer"));
    // The archive is registered as a "ZIPRES" resource with id 129, and that id is passed to
    // LoadSkinArchive below.
    module.AddResource(L"ZIPRES", SkinUI::ResourceIdName(129), archive);
    SkinUI::CPaintManagerUI::SetInstance(&module);
    SkinUI::CPaintManagerUI::LoadSkinArchive(129, L"multi_language.tsv");

    DownloaderModel model;
    model.setResourceReader(&SkinUI::CPaintManagerUI::LoadFileData);
    ASSERT_TRUE(model.loadLanguageBundle(L"ko_KR")) << log_.dump();
    EXPECT_EQ(stringOf(model, L"Title_wndTitle"), L"\uC124\uCE58");
    // Reading the "en" bundle overwrites "Title_wndTitle", because the later load wins for a
    // repeated id.
    ASSERT_TRUE(model.loadLanguageBundle(L"it_IT")) << log_.dump();
    EXPECT_EQ(stringOf(model, L"Title_wndTitle"), L"Installer");
    // Resets here, while the local module still exists; TearDown resets the resources a second
    // time.
    SkinUI::CPaintManagerUI::ResetSkinResources();
}

}  // namespace
