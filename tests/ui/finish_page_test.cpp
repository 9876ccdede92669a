// The finish page's button, and the language picked in the (hidden) language list.
#include <gtest/gtest.h>

#include "model/config_imp.h"
#include "skinui/controls/combo.h"
#include "skinui/controls/list_element.h"
#include "ui_fixture.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

class FinishPage : public MainFrameFixture {};

// A failed installation still shows the finish page with Redownload. Below 100% the button opens
// the player address, and at 100% it opens the home page, each with its own event, then quits.
TEST_F(FinishPage, FailedInstallationSendsThePersonToTheBrowser) {
    struct Case {
        int lastPercent;  // 0: no WinINet progress was ever shown
        std::wstring opened;
        std::string event;
    } cases[] = {
        {0, L"https://127.0.0.1:1/installer.bin", "DownloadByBrowser3.0"},
        {99, L"https://127.0.0.1:1/installer.bin", "DownloadByBrowser3.0"},
        {100, L"", "installByHomePage3.0"},  // the home page
    };
    model->setPlayerUrl(L"https://127.0.0.1:1/installer.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastPercent);
        openedUrls.clear();
        quits = 0;
        open();
        // At 0 no progress event is sent at all.
        if (c.lastPercent) model->events().onNetProgress(c.lastPercent, 1000, 1000);
        model->events().onInstallFinished(false);
        ASSERT_EQ(page(), 4);
        EXPECT_EQ(text(L"tastenowbtn"), L"Redownload");
        click(L"tastenowbtn");
        // An empty address in the table stands for the configured home page.
        std::wstring expected = c.opened.empty() ? ConfigImp::instance()->getHomepageUrl() : c.opened;
        EXPECT_EQ(openedUrls, std::vector<std::wstring>{expected});
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(mainWindowVisible());
        ASSERT_TRUE(waitForEvent(c.event));
        // The window is destroyed so that the next case opens a fresh one.
        frame->GetHWND()->destroy();
        settle();
    }
}

TEST_F(FinishPage, PickedLanguageMovesModelAndMarket) {
    open();
    auto* combo = static_cast<SkinUI::CComboUI*>(control(L"languageCombo"));
    ASSERT_NE(combo, nullptr);
    for (const wchar_t* locale : {L"en_US", L"ko_KR"}) {
        // The hidden list is filled here, and each item carries its locale as user data. Selecting
        // the second item must move the frame, the model and the region code to that locale.
        auto* item = new SkinUI::CListLabelElementUI();
        item->SetText(locale);
        item->SetUserData(locale);
        combo->Add(item);
    }
    combo->SelectItem(1);
    settle();
    EXPECT_EQ(frame->locale(), L"ko_KR");
    EXPECT_EQ(model->getLocale(), L"ko_KR");
    EXPECT_EQ(ConfigImp::instance()->getRegionCode(), model->getLanguageCode());
    EXPECT_FALSE(model->strings().empty()) << "the market's bundle was read from the skin";
    EXPECT_EQ(text(L"protocollinkbtn"), L"<u>User Agreement</u>") << "texts applied again, without extra markup";
}

}  // namespace
}  // namespace ui_test
