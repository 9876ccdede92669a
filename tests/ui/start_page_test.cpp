// The start page: what it shows when the window opens, the licence and custom-folder switches, folders
// typed or picked, and the checks of the install button.
#include <gtest/gtest.h>

#include "model/config_imp.h"
#include "platform/dialogs.h"
#include "skinui/controls/button.h"
#include "skinui/core/container.h"
#include "skinui/resources/language_table.h"
#include "ui_fixture.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

class StartPage : public MainFrameFixture {
protected:
    // The dialog responder is global, so it is cleared before the base teardown; otherwise a later
    // test could get this test's folder answers.
    void TearDown() override {
        platform::setDialogResponder({});
        MainFrameFixture::TearDown();
    }
    // This is a wide copy of the fixture's home folder. SetUp offers "<home>/" as the only install
    // root.
    std::wstring home() const { return utility::utf8ToWide(MainFrameFixture::home.home()); }
    // A missing option counts as a refused licence.
    bool licenceAccepted() {
        auto* option = static_cast<SkinUI::COptionUI*>(control(L"acceptprotocolopt"));
        return option && option->IsSelected();
    }
    // Types `text` into the folder field and moves the focus away, as a person would.
    void typeFolder(const std::wstring& text) {
        // Clicking the field first gives it the focus, so that the later click elsewhere is a real
        // loss of focus.
        click(L"pathedit");
        control(L"pathedit")->SetText(text);
        click(L"LicenseAgreementText");
    }
};

// The fixture selects variant 9 and an install folder under the home folder. So the start page
// opens on page 0 with the licence accepted and a valid default folder, which is why the install
// button is enabled from the start.
TEST_F(StartPage, OpensReadyToInstall) {
    open();
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(frame->GetHWND()->title(), L"Nimbaro Installer");
    EXPECT_TRUE(licenceAccepted());
    EXPECT_TRUE(enabled(L"installnowbtn")) << "a valid default folder and the accepted licence";
    EXPECT_EQ(text(L"installnowbtn"), L"Quick Install");
    EXPECT_EQ(text(L"pathedit"), utility::utf8ToWide(installDir));
    // The link text is compared as stored, with both pairs of underline tags.
    EXPECT_EQ(text(L"protocollinkbtn"), L"<u><u>User Agreement</u></u>");
    for (const wchar_t* hidden : {L"userdefinitionsui", L"backLayout", L"logoControl", L"languageCombo",
                                  L"progress_finish_label", L"errorpathnoticeui"}) {
        EXPECT_FALSE(visible(hidden)) << utility::wideToUtf8(hidden);
    }
    EXPECT_TRUE(visible(L"logoControl9")) << "variant 9 shows its own logo";
    EXPECT_TRUE(visible(L"userdefinitionBtn"));
}

// The option starts selected, so the first click refuses the licence and the second accepts it
// again.
TEST_F(StartPage, LicenceSwitchesTheInstallButton) {
    open();
    click(L"acceptprotocolopt");
    EXPECT_FALSE(licenceAccepted());
    EXPECT_FALSE(enabled(L"installnowbtn"));
    click(L"acceptprotocolopt");
    EXPECT_TRUE(licenceAccepted());
    EXPECT_TRUE(enabled(L"installnowbtn"));
}

// Two rounds check that the custom-folder mode can be entered and left more than once. Each entry
// switches the button to "Install", and each exit switches it back to "Quick Install".
TEST_F(StartPage, CustomFolderModeComesAndGoes) {
    open();
    for (int round = 0; round < 2; ++round) {
        click(L"userdefinitionBtn");
        EXPECT_TRUE(visible(L"userdefinitionsui"));
        EXPECT_TRUE(visible(L"backLayout"));
        EXPECT_FALSE(visible(L"userdefinitionLayout"));
        EXPECT_EQ(text(L"installnowbtn"), L"Install");
        click(L"backBtn");
        EXPECT_FALSE(visible(L"userdefinitionsui"));
        EXPECT_FALSE(visible(L"backLayout"));
        EXPECT_TRUE(visible(L"userdefinitionLayout"));
        EXPECT_EQ(text(L"installnowbtn"), L"Quick Install");
    }
}

// The expectations show how a typed folder is treated. The sub-folder is appended to the install
// root and to folders under it, unless the last folder name is one the page already accepts; that
// match is case-sensitive. Surrounding spaces, doubled slashes and backslashes are tidied only
// when the folder is valid. A "?" in the name or a relative path makes the folder invalid, which
// shows the notice and disables the button.
TEST_F(StartPage, TypedFoldersBecomeInstallFolders) {
    std::wstring h = home();
    struct Case {
        std::wstring typed;
        std::wstring stored;
        bool valid;
    } cases[] = {
        {h + L"/", h + L"/Nimbaro/Nimbaro9/", true},  // an install root gets the sub-folder
        {h, h + L"/Nimbaro/Nimbaro9/", true},         // ... also without its slash
        {h + L"/Games", h + L"/Games/Nimbaro/Nimbaro9/", true},
        {h + L"/Nimbaro", h + L"/Nimbaro/", true},                   // already names the product
        {h + L"/nimbaro", h + L"/nimbaro/Nimbaro/Nimbaro9/", true},  // letter case counts
        {h + L"/emu/qxplayer", h + L"/emu/qxplayer/", true},
        {L"  " + h + L"//Games\\sub", h + L"/Games/sub/Nimbaro/Nimbaro9/", true},  // tidied once valid
        {h + L"/a?b", h + L"/a?b/Nimbaro/Nimbaro9/", false},
        {L"Nimbaro", L"Nimbaro/Nimbaro/Nimbaro9/", false},  // a match at the start does not count
        {L"", L"Nimbaro/Nimbaro9/", false},                 // the bare sub-folder: relative, invalid
    };
    open();
    click(L"userdefinitionBtn");
    for (const Case& c : cases) {
        SCOPED_TRACE(utility::wideToUtf8(L"typed \"" + c.typed + L"\""));
        // Each case starts again from the default folder and a refreshed page, so no case sees
        // what the previous case typed.
        model->setInstallPath(utility::utf8ToWide(installDir));
        frame->refreshStartPage();
        typeFolder(c.typed);
        EXPECT_EQ(model->getInstallPath(), c.stored) << "stored even when invalid";
        EXPECT_EQ(text(L"pathedit"), c.stored);
        EXPECT_EQ(visible(L"errorpathnoticeui"), !c.valid);
        EXPECT_EQ(enabled(L"installnowbtn"), c.valid);
    }
}

// The responder's second member answers the folder dialog. It records the title it was asked with
// and returns answer; an empty optional stands for a cancelled dialog.
TEST_F(StartPage, PickedFolderIsApplied) {
    std::wstring askedTitle;
    std::optional<std::wstring> answer = home() + L"/Games";
    platform::setDialogResponder({{}, [&](const std::wstring& title, const std::wstring&) {
                                      askedTitle = title;
                                      return answer;
                                  }});
    open();
    click(L"userdefinitionBtn");
    click(L"browsebtn");
    EXPECT_EQ(askedTitle, SkinUI::getText("Label_choice_path"));
    // A picked folder goes through the same rule as a typed one, so "<home>/Games" gets the
    // sub-folder appended.
    EXPECT_EQ(model->getInstallPath(), home() + L"/Games/Nimbaro/Nimbaro9/");
    answer.reset();
    click(L"browsebtn");
    EXPECT_EQ(model->getInstallPath(), home() + L"/Games/Nimbaro/Nimbaro9/") << "a cancelled dialog changes nothing";
}

// Each case fails one check, or none, on a freshly opened window. The free-space limit is 1024
// MiB: 1023.9 is refused and exactly 1024 is accepted.
TEST_F(StartPage, InstallButtonChecks) {
    struct Case {
        const char* what;
        bool accept;
        std::wstring path;  // set behind the page's back, as when a folder vanished after the last refresh
        double freeMB;
        std::wstring box;  // "" = the download starts
    } cases[] = {
        {"licence refused", false, L"", 50000, L"Please accept protocol"},
        {"invalid folder", true, L"relative/", 50000, L"Error file path"},
        {"1023.9 MiB free", true, L"", 1023.9, L"Disk space not enough"},
        {"1024 MiB free", true, L"", 1024, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        if (!c.accept) click(L"acceptprotocolopt");
        // freeSpaceMB reads this field at call time, so setting it after open() still reaches the
        // check.
        freeMB = c.freeMB;
        // The path is set on the model only, so the page's display is not refreshed and only
        // checkBeforeInstall sees the invalid value.
        if (!c.path.empty()) model->setInstallPath(c.path);
        EXPECT_EQ(frame->checkBeforeInstall(), c.box.empty());
        settle();
        std::vector<std::wstring> boxes = openBoxes();
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes, std::vector<std::wstring>{c.box});
            EXPECT_EQ(boxText(L"titlelabel"), L"Error");
            EXPECT_FALSE(mainWindowEnabled()) << "the box disables its owner";
            clickInBox(L"closebtn");
            EXPECT_TRUE(openBoxes().empty());
            EXPECT_TRUE(mainWindowEnabled());
        }
        // The window is destroyed and the path set back so the next case's open() starts from the
        // default state.
        frame->GetHWND()->destroy();
        settle();
        model->setInstallPath(utility::utf8ToWide(installDir));
    }
}

// After two checks with the licence refused, only one box is open. Its confirm button is the child
// of the bottom bar that answers to the "Selection" interface.
TEST_F(StartPage, RefusedLicenceAsksOnceHoweverOftenClicked) {
    open();
    click(L"acceptprotocolopt");
    frame->checkBeforeInstall();
    frame->checkBeforeInstall();
    settle();
    EXPECT_EQ(openBoxes(), std::vector<std::wstring>{L"Please accept protocol"});
    SkinUI::CControlUI* confirm = nullptr;
    SkinUI::CPaintManagerUI* box = windowWith(L"descriptlabel");
    ASSERT_NE(box, nullptr);
    SkinUI::CControlUI* bar = box->FindControl(L"bottombar");
    for (int i = 0; bar && i < static_cast<SkinUI::CContainerUI*>(bar)->GetCount(); ++i) {
        SkinUI::CControlUI* item = static_cast<SkinUI::CContainerUI*>(bar)->GetItemAt(i);
        if (item->GetInterface(L"Selection")) confirm = item;
    }
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->GetText(), L"OK") << "the table's own word, not the identifier";
}

// The install click goes to page 2 and hides the language selector. It also makes the model send
// the "download_installBtnClick3.0" event, which reaches the test server later, so the test waits
// for it.
TEST_F(StartPage, AcceptedInstallGoesToTheProgressPage) {
    open();
    click(L"installnowbtn");
    EXPECT_EQ(page(), 2);
    EXPECT_FALSE(visible(L"languageCombo"));
    EXPECT_EQ(text(L"loadingprogresslabel"), L"Preparing to download");
    EXPECT_EQ(barValue(L"installprogressbar"), 0);
    ASSERT_TRUE(waitForEvent("download_installBtnClick3.0"));
}

// The openUrl service only records each address. The second link's address comes from the
// configuration and is not written into the test.
TEST_F(StartPage, LinksOpenInTheBrowser) {
    open();
    click(L"protocollinkbtn");
    click(L"joinfacebookBtn");
    ASSERT_EQ(openedUrls.size(), 2u);
    EXPECT_EQ(openedUrls[0], L"https://www.nimbaro.example.com/other/protocol.html");
    EXPECT_EQ(openedUrls[1], ConfigImp::instance()->getCommunityUrl());
}

}  // namespace
}  // namespace ui_test
