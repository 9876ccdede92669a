// The skin file lookup and start-up calls of CPaintManagerUI.
#include <gtest/gtest.h>

#include <filesystem>

#include "skinui/core/paint_manager.h"
#include "skinui/resources/language_table.h"
#include "skinui/resources/resource_module.h"
#include "support/skinui/skin_archive.h"
#include "support/test_env.h"
#include "utility/text_codec.h"

using namespace SkinUI;
using namespace skin_test;
using skin_packer::Compression;
using skin_packer::Entry;

namespace {

namespace fs = std::filesystem;

// Builds a tab-separated language table with three language columns. Only the en_US cell of the
// Button_install_now row varies, so each source of the table can be told apart by that text.
std::string tableWith(const std::string& enText) {
    return "Code\tlanguage_code\tzh_CN\tzh_TW\ten_US\r\nLanguage\tlanguage_name\tA\tB\tC\r\n"
           "Label\tButton_install_now\tzh\ttw\t" +
           enText + "\r\n";
}

// Reads the text through the global language table and gives <absent> when no table supplied the
// key, so a missing table can be told apart from an empty text.
std::wstring installText() { return GetLanguageString(L"Button_install_now").value_or(L"<absent>"); }

// An executable in <temp>/app/ whose module carries the given archive as "ZIPRES" 129.
class SkinResources : public CleanToolkit {
protected:
    // Each test gets its own app folder in a fresh temporary directory, and a module whose path is
    // the installer inside that folder. The instance path the tests expect is that folder.
    void SetUp() override {
        CleanToolkit::SetUp();
        appDir_ = fs::path(temp_.path()) / "app";
        fs::create_directories(appDir_);
        module_ = std::make_unique<CResourceModule>(utility::utf8ToWide((appDir_ / "installer").string()));
    }

    // The archive bytes are kept in a member so they live as long as the fixture. The instance is
    // set first because the resource path is built from the instance path. The archive is loaded
    // last, together with the name of the language table to look up.
    void start(const std::vector<uint8_t>& archive) {
        archive_ = archive;
        module_->AddResource(L"ZIPRES", ResourceIdName(129), archive_);
        CPaintManagerUI::SetInstance(module_.get());
        CPaintManagerUI::SetCurrentLanguage(L"", L"en_US");
        CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + L"skin");
        CPaintManagerUI::LoadSkinArchive(129, L"multi_language.tsv");
    }

    // Writes a file relative to the app folder, creating its parent folders first.
    void putFile(const std::string& relative, const std::string& content) {
        fs::path path = appDir_ / relative;
        fs::create_directories(path.parent_path());
        testing_support::writeFile(path.string(), content);
    }

    // Returns the found data as text; an empty string stands for nothing found.
    std::string find(const std::wstring& name) { return textOf(CPaintManagerUI::LoadFileData(name)); }

    testing_support::TempDir temp_;
    fs::path appDir_;
    std::unique_ptr<CResourceModule> module_;
    std::vector<uint8_t> archive_;
};

// Three entries packed into most archives here; the en_US text of their language table marks it as
// coming from the archive.
const std::vector<Entry> kSkin = {
    {"common/close.png", bytesOf("close from the archive")},
    {"mainframe.xml", bytesOf("main from the archive")},
    {"multi_language.tsv", bytesOf(tableWith("Install (archive)"))},
};

// With no skin folder beside the executable, every name below is answered by the archive. Either
// separator finds an entry, but letter case must match exactly.
TEST_F(SkinResources, ArchiveNamesMatchWithEitherSeparatorButOnlyInTheirOwnLetterCase) {
    start(pack(kSkin));
    EXPECT_EQ(CPaintManagerUI::GetSkinArchiveEntryCount(), 3u);
    EXPECT_EQ(CPaintManagerUI::GetResourcePath(), L"");  // no skin folder beside the executable

    struct Case {
        std::wstring name;
        std::string found;
    } cases[] = {
        {L"common\\close.png", "close from the archive"},
        {L"common/close.png", "close from the archive"},
        {L"Common/close.png", ""},
        {L"common/Close.png", ""},
        {L"COMMON\\CLOSE.PNG", ""},
        {L"mainframe.xml", "main from the archive"},
        {L"missing.xml", ""},
        {L"", ""},
        {L"/common/close.png", ""},  // an absolute name never matches an entry
    };
    for (const Case& c : cases) EXPECT_EQ(find(c.name), c.found) << utility::wideToUtf8(c.name);

    // Every caller gets its own copy.
    std::vector<uint8_t> copy = CPaintManagerUI::LoadFileData(L"mainframe.xml");
    // Changing the returned bytes must not show in a later lookup of the same entry.
    copy[0] = 'X';
    EXPECT_EQ(find(L"mainframe.xml"), "main from the archive");
}

// A non-empty file in the skin folder is taken before the archive entry of the same name,
// whichever separator the name uses. An empty folder file falls back to the archive, and a file
// that exists only on disk is found too.
TEST_F(SkinResources, SkinFolderBesideTheExecutableWinsAndItsEmptyFilesArePassedOver) {
    putFile("skin/common/close.png", "close from the folder");
    putFile("skin/mainframe.xml", "");
    putFile("skin/only_on_disk.xml", "disk only");
    start(pack(kSkin));

    // The resource path was set without a trailing slash and comes back with one.
    EXPECT_EQ(CPaintManagerUI::GetResourcePath(), utility::utf8ToWide((appDir_ / "skin").string()) + L"/");
    EXPECT_EQ(find(L"common\\close.png"), "close from the folder");
    EXPECT_EQ(find(L"common/close.png"), "close from the folder");
    EXPECT_EQ(find(L"mainframe.xml"), "main from the archive");
    EXPECT_EQ(find(L"only_on_disk.xml"), "disk only");
    EXPECT_EQ(find(L"common"), "");  // a folder is no file
}

// SetResourcePath is called here without start, and each call replaces the previous value. A
// missing folder, a path to a file or an empty path all leave the resource path empty, while an
// existing folder given with a slash keeps a single slash.
TEST_F(SkinResources, ResourcePathTakesEffectOnlyForAnExistingFolder) {
    putFile("skin/x.txt", "x");
    std::wstring folder = utility::utf8ToWide((appDir_ / "skin").string());
    CPaintManagerUI::SetResourcePath(folder + L"/");
    EXPECT_EQ(CPaintManagerUI::GetResourcePath(), folder + L"/");
    CPaintManagerUI::SetResourcePath(folder + L"/nothing_here");
    EXPECT_EQ(CPaintManagerUI::GetResourcePath(), L"");
    CPaintManagerUI::SetResourcePath(utility::utf8ToWide((appDir_ / "skin/x.txt").string()));
    EXPECT_EQ(CPaintManagerUI::GetResourcePath(), L"");
    CPaintManagerUI::SetResourcePath(L"");
    EXPECT_EQ(CPaintManagerUI::GetResourcePath(), L"");
}

// A full path is read from disk directly, and a missing file gives empty data just like a missing
// entry.
TEST_F(SkinResources, AbsoluteNamesAreReadFromDisk) {
    putFile("elsewhere.xml", "absolute");
    start(pack(kSkin));
    EXPECT_EQ(find(utility::utf8ToWide((appDir_ / "elsewhere.xml").string())), "absolute");
    EXPECT_EQ(find(utility::utf8ToWide((appDir_ / "not_there.xml").string())), "");
}

// Before SetInstance the instance path is empty. Afterwards it is the module's folder with a
// trailing slash. An empty first language falls back to the second argument.
TEST_F(SkinResources, InstancePathAndLanguage) {
    EXPECT_EQ(CPaintManagerUI::GetInstancePath(), L"");
    CPaintManagerUI::SetInstance(module_.get());
    EXPECT_EQ(CPaintManagerUI::GetInstancePath(), utility::utf8ToWide(appDir_.string()) + L"/");

    CPaintManagerUI::SetCurrentLanguage(L"", L"en_US");
    EXPECT_EQ(CPaintManagerUI::GetCurrentLanguage(), L"en_US");
    CPaintManagerUI::SetCurrentLanguage(L"zh_TW", L"en_US");
    EXPECT_EQ(CPaintManagerUI::GetCurrentLanguage(), L"zh_TW");
}

// A table beside the executable or in the skin folder is used instead of the archive's. An empty
// file beside the executable gives no table at all rather than falling through to the archive's
// table.
TEST_F(SkinResources, LanguageTableComesFromBesideTheExecutableThenTheSkin) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // relative to the executable's folder
        std::vector<Entry> archive;
        std::wstring expected;
    } cases[] = {
        {"archive only", {}, kSkin, L"Install (archive)"},
        {"beside the executable", {{"multi_language.tsv", tableWith("Install (beside)")}}, kSkin, L"Install (beside)"},
        {"empty beside the executable: no table", {{"multi_language.tsv", ""}}, kSkin, L"<absent>"},
        {"skin folder", {{"skin/multi_language.tsv", tableWith("Install (folder)")}}, kSkin, L"Install (folder)"},
        {"no archive table", {}, {{"mainframe.xml", bytesOf("x")}}, L"<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The toolkit and the app folder are rebuilt for every row, so no table, file or archive
        // from a previous row can answer.
        CleanToolkit::reset();
        fs::remove_all(appDir_);
        fs::create_directories(appDir_);
        for (const auto& [name, content] : c.files) putFile(name, content);
        start(pack(c.archive));
        EXPECT_EQ(installText(), c.expected);
    }
}

// The archive is stored uncompressed so that entry b's text appears verbatim in the bytes.
// Flipping one bit of that text damages entry b, and loading stops there: a is kept, while b and
// the c entry after it are unavailable.
TEST_F(SkinResources, DamagedArchiveKeepsTheEntriesBeforeTheDamage) {
    std::vector<uint8_t> archive = pack({{"a.xml", bytesOf("entry a, intact")},
                                         {"b.xml", bytesOf("entry b, damaged")},
                                         {"c.xml", bytesOf("entry c, after")}},
                                        Compression::Store);
    archive[skin_test::find(archive, bytesOf("entry b")) + 2] ^= 0x20;
    start(archive);
    EXPECT_EQ(CPaintManagerUI::GetSkinArchiveEntryCount(), 1u);
    EXPECT_EQ(find(L"a.xml"), "entry a, intact");
    EXPECT_EQ(find(L"b.xml"), "");
    EXPECT_EQ(find(L"c.xml"), "");
}

// No resource is added to the module, so LoadSkinArchive finds no entries and only the skin folder
// serves files.
TEST_F(SkinResources, WithoutAnArchiveOnlyTheSkinFolderAnswers) {
    putFile("skin/mainframe.xml", "folder main");
    CPaintManagerUI::SetInstance(module_.get());
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + L"skin");
    CPaintManagerUI::LoadSkinArchive(129, L"multi_language.tsv");
    EXPECT_EQ(CPaintManagerUI::GetSkinArchiveEntryCount(), 0u);
    EXPECT_EQ(find(L"mainframe.xml"), "folder main");
    EXPECT_EQ(find(L"common/close.png"), "");
}

}  // namespace
