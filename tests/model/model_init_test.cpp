/*
 * Checks what DownloaderModel and the ConfigImp singleton read from an installer's file name and
 * command line, how the language tables map codes to locales and back, and how the system locale
 * is taken from the environment. The ModelInit fixture resets the singleton around each test and
 * pins the locale variables, so cases that fall back to the system language expect Korean. Each
 * table-driven test builds a fresh model per row and labels failures with the row's index.
 */
#include <gtest/gtest.h>

#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "model/language_tables.h"
#include "support/test_env.h"

using testing_support::ScopedEnv;

namespace {

// The system language comes from the locale environment; pin it for every case.
class ModelInit : public ::testing::Test {
protected:
    testing_support::IsolatedHome home_;
    // ConfigImp is one instance shared by every test, so it is reset on both sides; otherwise a
    // variant or region read in one test would still be there in the next.
    void SetUp() override { ConfigImp::instance()->reset(); }
    void TearDown() override { ConfigImp::instance()->reset(); }
    // Only LANG holds a value (ko_KR.UTF-8), so the system language is Korean. The "ens" market
    // and the names that give no language expect "kr" and "ko_KR" because of this.
    ScopedEnv language_{"LANGUAGE", std::nullopt};
    ScopedEnv lcAll_{"LC_ALL", std::nullopt};
    ScopedEnv lcMessages_{"LC_MESSAGES", std::nullopt};
    ScopedEnv lang_{"LANG", "ko_KR.UTF-8"};
};

TEST_F(ModelInit, FileNames) {
    struct Case {
        const wchar_t* fileName;
        int variant;
        const wchar_t* market;
        const wchar_t* languageCode;
        const wchar_t* locale;
        const wchar_t* openId;
        const wchar_t* package;
        const wchar_t* googleId;
        const wchar_t* campaign;
    } cases[] = {
        {L"nimbaro9_en_12345_x", 9, L"en", L"en", L"en_US", L"12345", L"", L"", L"Downloader"},
        // "ens": market "en", language from the system (Korean here).
        {L"nimbaro64_ens_com.example.game_5678_g1_g2_x", 64, L"en", L"kr", L"ko_KR", L"5678", L"com.example.game",
         L"g1_g2", L"Downloader"},
        {L"nimbaro4_tw_2500_x", 4, L"tw", L"tw", L"zh_TW", L"2500", L"", L"", L"Nimbaro Installer_200"},
        {L"Nimbaro9_cn_1_a", 9, L"cn", L"cn", L"zh_CN", L"1", L"", L"", L"Downloader"},
        {L"nimbaro3_fr_12345_g9_x", 3, L"fr", L"fr", L"fr_FR", L"12345", L"", L"g9", L"Downloader"},
        // A package of five characters or fewer is not kept.
        {L"nimbaro9_en_com.g_77_x", 9, L"en", L"en", L"en_US", L"77", L"", L"", L"Downloader"},
        // A package that would add keys to the emulator's "key=value|..." argument, or hold a blank, is refused.
        {L"nimbaro64_en_com.abc|runapp=zzz|x=y_5678_g1_x", 64, L"en", L"en", L"en_US", L"5678", L"", L"g1",
         L"Downloader"},
        {L"nimbaro64_en_com.a b.game_5678_x", 64, L"en", L"en", L"en_US", L"5678", L"", L"", L"Downloader"},
        {L"nimbaro64_en_com.a\tb.game_5678_x", 64, L"en", L"en", L"en_US", L"5678", L"", L"", L"Downloader"},
        // Fewer than four parts: nothing is read from the name.
        {L"installer_en_5", 4, L"en", L"kr", L"ko_KR", L"100", L"", L"", L"Downloader"},
        {L"", 4, L"en", L"kr", L"ko_KR", L"100", L"", L"", L"Downloader"},
        // Unknown type keeps variant 4; an unknown market becomes the language code, locale falls back.
        {L"player_zz_42_x", 4, L"zz", L"zz", L"en_US", L"42", L"", L"", L"Downloader"},
        // A language part longer than three characters is ignored.
        {L"nimbaro9_english_42_x", 9, L"en", L"kr", L"ko_KR", L"42", L"", L"", L"Downloader"},
        {L"nimbaro9_en_2999_x", 9, L"en", L"en", L"en_US", L"2999", L"", L"", L"Nimbaro Installer_200"},
        {L"nimbaro9_en_3000_x", 9, L"en", L"en", L"en_US", L"3000", L"", L"", L"Downloader"},
    };
    for (const auto& c : cases) {
        // This reset matters for rows that read nothing from the name, such as "installer_en_5"
        // and "". They expect the defaults (variant 4, open id 100), which a previous row's values
        // would otherwise replace.
        ConfigImp::instance()->reset();
        DownloaderModel model;
        model.setStartConfigurationFetch(false);
        model.initWithFileName(c.fileName, nullptr);
        // The index comes from pointer subtraction into the array, so the third row is reported as
        // #2.
        SCOPED_TRACE(testing::Message() << "file name #" << (&c - cases));
        EXPECT_EQ(ConfigImp::instance()->variant(), c.variant);
        EXPECT_EQ(ConfigImp::instance()->getRegionCode(), c.market);
        EXPECT_EQ(model.getLanguageCode(), c.languageCode);
        EXPECT_EQ(model.getLocale(), c.locale);
        EXPECT_EQ(model.getOpenId(), c.openId);
        EXPECT_EQ(model.packageName(), c.package);
        EXPECT_EQ(model.googleId(), c.googleId);
        // In these rows, open ids 2500 and 2999 give the campaign "Nimbaro Installer_200", while
        // 3000, 12345 and 1 give "Downloader".
        EXPECT_EQ(ConfigImp::instance()->getCampaignName(), c.campaign);
    }
}

TEST_F(ModelInit, CommandLines) {
    struct Case {
        const wchar_t* commandLine;
        size_t apps;
        const wchar_t* name;
        const wchar_t* package;
        const wchar_t* url;
    } cases[] = {
        {L"\"name=Game|package=com.g|apkurl=u\"", 1, L"Game", L"com.g", L"u"},
        {L"name=Game|package=com.g", 0, L"", L"", L""},
        {L"APKURL=u", 1, L"", L"", L"u"},
        {L" name = My Game | apkurl = https://h/a.apk | apkurl = https://h/b.apk ", 1, L"My Game", L"",
         L"https://h/b.apk"},
        {L"silent=1", 0, L"", L"", L""},
        {L"", 0, L"", L"", L""},
        {L"|||=x|noequals", 0, L"", L"", L""},
        {L"package=com.g\x01x|apkurl=u", 0, L"", L"", L""},
        {L"package=com.g=x|apkurl=u", 0, L"", L"", L""},
    };
    for (const auto& c : cases) {
        DownloaderModel model;
        model.setStartConfigurationFetch(false);
        // The command line is "key=value" pairs joined by "|". The rows show that surrounding
        // quotes are dropped, keys ignore case (APKURL), blanks around keys and values are
        // trimmed, and a later apkurl wins. A line with no apkurl gives no app, and a value
        // holding a control character or a second "=" gives no app.
        model.initWithFileName(L"nimbaro9_en_12345_x", c.commandLine);
        SCOPED_TRACE(testing::Message() << "command line #" << (&c - cases));
        // ASSERT rather than EXPECT, so a row with the wrong count stops here instead of reading
        // apps()[0].
        ASSERT_EQ(model.apps().size(), c.apps);
        if (c.apps == 0) continue;
        EXPECT_EQ(model.apps()[0].gameName, c.name);
        EXPECT_EQ(model.apps()[0].packageName, c.package);
        EXPECT_EQ(model.apps()[0].downloadUrl, c.url);
        EXPECT_TRUE(model.apps()[0].gameId.empty());
        EXPECT_FALSE(model.apps()[0].fromAppStore);
    }
    // A null command line is checked apart from the empty string row and also yields no apps.
    DownloaderModel nullLine;
    nullLine.setStartConfigurationFetch(false);
    nullLine.initWithFileName(L"nimbaro9_en_12345_x", nullptr);
    EXPECT_TRUE(nullLine.apps().empty());
}

TEST_F(ModelInit, SetLocaleDerivesTheCode) {
    DownloaderModel model;
    // "ja_JP" maps to "jp", and a locale absent from the tables gives "en".
    model.setLocale(L"ja_JP");
    EXPECT_EQ(model.getLanguageCode(), L"jp");
    model.setLocale(L"xx_YY");
    EXPECT_EQ(model.getLanguageCode(), L"en");
}

TEST(LanguageTables, CodesAndLocalesAreInverse) {
    const wchar_t* codes[] = {L"tw", L"kr", L"vn", L"th", L"ru", L"pt", L"tr", L"es", L"ar", L"jp",
                              L"in", L"de", L"fr", L"id", L"cn", L"it", L"en", L"my", L"ua", L"fa"};
    // Every listed code survives a round trip through its locale. A few codes do not match their
    // locale's language part, e.g. "id" maps to "in_ID" and "ar" to "ar_IL". An unknown code falls
    // back to "en_US", and an unlisted locale such as "zh_HK" falls back to "en".
    for (const wchar_t* code : codes) EXPECT_EQ(language::codeOfLocale(language::localeOfCode(code)), code);
    EXPECT_EQ(language::localeOfCode(L"id"), L"in_ID");
    EXPECT_EQ(language::localeOfCode(L"ar"), L"ar_IL");
    EXPECT_EQ(language::localeOfCode(L"nope"), L"en_US");
    EXPECT_EQ(language::codeOfLocale(L"zh_HK"), L"en");
}

TEST(LanguageTables, SystemLanguage) {
    struct Case {
        const char* text;
        const wchar_t* locale;
    } cases[] = {
        {"zh_CN.UTF-8", L"zh_TW"}, {"zh_TW", L"zh_TW"},       {"zh_HK.UTF-8", L"zh_TW"}, {"zh", L"zh_TW"},
        {"ko_KR.UTF-8", L"ko_KR"}, {"en_GB.UTF-8", L"en_US"}, {"pt_BR", L"pt_PT"},       {"ja_JP.eucJP", L"ja_JP"},
        {"id_ID.UTF-8", L"in_ID"}, {"uk_UA", L"uk_UA"},       {"ms_MY", L"ms_MY"},       {"hi_IN", L"hi_IN"},
        {"C", L"en_US"},           {"POSIX", L"en_US"},       {"nl_NL.UTF-8", L"en_US"}, {"de:en", L"de_DE"},
        {"sr_RS@latin", L"en_US"}, {"FR_fr", L"fr_FR"},
    };
    // The rows show the encoding after "." being ignored, every Chinese form becoming zh_TW, and
    // pt_BR becoming pt_PT. In a colon list only the first entry counts ("de:en" gives de_DE).
    // Letter case is ignored ("FR_fr"). C, POSIX and languages outside the table give en_US.
    for (const auto& c : cases) EXPECT_EQ(language::systemLocaleFrom(c.text), c.locale) << c.text;
}

TEST(LanguageTables, SystemLanguageTakesTheFirstSetVariable) {
    // LANGUAGE is set but empty, so it is passed over like the unset LC_ALL. LC_MESSAGES then wins
    // over LANG, giving vi_VN instead of ru_RU.
    ScopedEnv language("LANGUAGE", "");
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv messages("LC_MESSAGES", "vi_VN.UTF-8");
    ScopedEnv lang("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(language::systemLocale(), L"vi_VN");
}

TEST(InstallerName, SuffixIsCutOnlyWhenItIsAFileType) {
    // The directory is dropped. A trailing ".exe" or ".AppImage" is cut, but the dots inside a
    // package part such as "com.example.game" are kept.
    EXPECT_EQ(installerNameOf(L"/d/nimbaro9_en_12345_x.exe"), L"nimbaro9_en_12345_x");
    EXPECT_EQ(installerNameOf(L"/d/nimbaro9_en_12345_x"), L"nimbaro9_en_12345_x");
    EXPECT_EQ(installerNameOf(L"/d/nimbaro64_ens_com.example.game_5678_g1_g2_x"),
              L"nimbaro64_ens_com.example.game_5678_g1_g2_x");
    EXPECT_EQ(installerNameOf(L"/d/nimbaro64_ens_com.example.game_5678_x.AppImage"),
              L"nimbaro64_ens_com.example.game_5678_x");
}

}  // namespace
