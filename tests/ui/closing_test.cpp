// Leaving the installer: the exit confirmation, the slow-download prompt, the download-error prompt, the
// finish page's close, and Escape.
#include <gtest/gtest.h>

#include "platform/window_headless.h"
#include "skinui/core/container.h"
#include "ui/downloader_box.h"
#include "ui_fixture.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

// The player address set here is the one the browser buttons below are expected to open, in both
// the slow-download and the failed-download cases.
class Closing : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        model->setPlayerUrl(L"https://127.0.0.1:1/installer.bin");
    }
    // The buttons of the newest general box, left to right.
    std::vector<std::wstring> boxButtons() {
        std::vector<std::wstring> out;
        SkinUI::CPaintManagerUI* pm = windowWith(L"msgiconimage");
        // With no general box open the list is empty, so comparing it with the expected buttons
        // fails the test instead of crashing it.
        if (!pm) return out;
        auto* bar = static_cast<SkinUI::CContainerUI*>(pm->FindControl(L"bottombar"));
        for (int i = 0; bar && i < bar->GetCount(); ++i) {
            // Only items that answer the Selection interface count as buttons, and they are listed
            // in the order the bar holds them; any other item in the bar is skipped.
            if (bar->GetItemAt(i)->GetInterface(L"Selection")) out.push_back(bar->GetItemAt(i)->GetText());
        }
        return out;
    }
    void clickBoxButton(const std::wstring& text) {
        SkinUI::CPaintManagerUI* pm = windowWith(L"msgiconimage");
        ASSERT_NE(pm, nullptr);
        auto* bar = static_cast<SkinUI::CContainerUI*>(pm->FindControl(L"bottombar"));
        for (int i = 0; bar && i < bar->GetCount(); ++i) {
            SkinUI::CControlUI* item = bar->GetItemAt(i);
            if (!item->GetInterface(L"Selection") || item->GetText() != text) continue;
            // The click lands on the centre of the button's laid-out rectangle, so it goes through
            // the box's own hit testing: a rectangle from 100 to 180 across and 20 to 44 down is
            // clicked at (140, 32).
            const SkinUI::SkinRect& r = item->GetPos();
            static_cast<platform::HeadlessWindow*>(pm->GetPaintWindow())
                ->click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            // The click's effects, such as the box closing, a quit or a browser address, take
            // place before the caller checks them.
            settle();
            return;
        }
        // Reached when no Selection item carries this text, and also when the box has no
        // bottombar.
        FAIL() << "no button " << utility::wideToUtf8(text);
    }
};

TEST_F(Closing, OutsideADownloadAsksToConfirm) {
    // A start with no progress and a finished 100% both count as outside a download, so both ask
    // to confirm instead of offering the browser.
    for (int percent : {0, 100}) {
        SCOPED_TRACE(percent);
        open();
        // At 0 no progress event is sent at all.
        if (percent) model->events().onNetProgress(percent, 1000000, 1000000);
        click(L"closebtn");
        ASSERT_EQ(openBoxes(), std::vector<std::wstring>{L"Do you want to stop the installation?"});
        EXPECT_EQ(boxText(L"titlelabel"), L"Prompt");
        EXPECT_EQ(boxText(L"btnLeft"), L"Yes");
        EXPECT_EQ(boxText(L"btnRight"), L"No");
        // The box holds the main window disabled while it asks.
        EXPECT_FALSE(mainWindowEnabled());
        clickInBox(L"btnRight");
        // After No the window stays, so it is destroyed by hand and the next pass's open() makes a
        // fresh one.
        frame->GetHWND()->destroy();
        settle();
    }
}

// The three ways are tried in turn on one window, and each must leave it enabled and visible, with
// no quit, so that the next close click can open a new box.
TEST_F(Closing, EveryWayOutOfTheConfirmationGivesTheWindowBack) {
    const wchar_t* ways[] = {L"btnRight", L"closebtn", L"escape"};
    open();
    for (const wchar_t* way : ways) {
        SCOPED_TRACE(utility::wideToUtf8(way));
        click(L"closebtn");
        ASSERT_EQ(openBoxes().size(), 1u);
        if (std::wstring(way) == L"escape") {
            // Escape goes to the box's own window, found by its btnLeft, and not to the main
            // window.
            static_cast<platform::HeadlessWindow*>(windowWith(L"btnLeft")->GetPaintWindow())
                ->pressKey(platform::Key::Escape);
            settle();
        } else {
            clickInBox(way);
        }
        EXPECT_TRUE(openBoxes().empty());
        EXPECT_EQ(DownloaderBox::current(), nullptr);
        EXPECT_TRUE(mainWindowEnabled());
        EXPECT_TRUE(mainWindowVisible());
        EXPECT_EQ(quits, 0);
    }
    // The installer still works afterwards: install now moves on to page 2.
    click(L"installnowbtn");
    EXPECT_EQ(page(), 2) << "the installer goes on";
}

TEST_F(Closing, ConfirmingReportsTheCancellationAndQuits) {
    open();
    click(L"closebtn");
    clickInBox(L"btnLeft");
    // Yes quits once and hides the window.
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(mainWindowVisible());
    EXPECT_TRUE(openBoxes().empty());
    // The event is waited for, because it leaves on a background job. Every userCancel sent must
    // carry the value checked below.
    ASSERT_TRUE(waitForEvent("userCancel"));
    for (const auto& e : events()) {
        if (e.first != "userCancel") continue;
        EXPECT_EQ(e.second, "555");
    }
}

TEST_F(Closing, ASecondConfirmationReplacesTheFirst) {
    open();
    // The main window is enabled by hand, so that a second close click reaches it while the first
    // box is still open.
    frame->GetHWND()->setEnabled(true);
    click(L"closebtn");
    DownloaderBox* first = DownloaderBox::current();
    frame->GetHWND()->setEnabled(true);  // as if the first box let go of it
    click(L"closebtn");
    // The second click opens a new box in place of the first, and only one box is left open.
    EXPECT_NE(DownloaderBox::current(), first);
    EXPECT_EQ(openBoxes().size(), 1u);
    EXPECT_NE(DownloaderBox::current(), nullptr) << "the old box closing must not forget the new one";
}

// On page 2 with a running download, close offers the browser instead of confirming. Both buttons
// leave the installer, and only the second one opens the player address.
TEST_F(Closing, DuringTheDownloadOffersTheBrowser) {
    struct Case {
        std::wstring button;
        bool opensInstaller;
    } cases[] = {{L"Close", false}, {L"Download by browser", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(utility::wideToUtf8(c.button));
        openedUrls.clear();
        quits = 0;
        open();
        frame->showPage(2);
        model->events().onNetProgress(37, 1000000, 2700000);
        click(L"closebtn");
        ASSERT_EQ(openBoxes(), std::vector<std::wstring>{L"Slow download? Download faster with browser"});
        EXPECT_EQ(boxText(L"titlelabel"), L"Prompt");
        EXPECT_EQ(boxButtons(), (std::vector<std::wstring>{L"Close", L"Download by browser"}));
        clickBoxButton(c.button);
        // At least one quit is needed, and more are allowed.
        EXPECT_GE(quits, 1);
        EXPECT_FALSE(mainWindowVisible());
        EXPECT_EQ(openedUrls, c.opensInstaller ? std::vector<std::wstring>{L"https://127.0.0.1:1/installer.bin"}
                                               : std::vector<std::wstring>{});
        settle();
        // Either button may already have taken the window away, so it is destroyed only if it is
        // still there, and each pass opens a fresh one.
        if (!mainWindowGone()) frame->GetHWND()->destroy();
        settle();
    }
}

// Unlike the slow-download prompt, this box never quits: both answers leave the window enabled on
// page 2, so the same window takes both cases in turn.
TEST_F(Closing, FailedDownloadOffersTheBrowserAndStays) {
    struct Case {
        std::wstring button;
        bool opensInstaller;
    } cases[] = {{L"Yes", true}, {L"No", false}};
    open();
    frame->showPage(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(utility::wideToUtf8(c.button));
        openedUrls.clear();
        // The failure is sent straight to the model's callback, and settle lets the box open.
        model->events().onDownloadFailed();
        settle();
        ASSERT_EQ(openBoxes(),
                  std::vector<std::wstring>{L"Failed to download simulator kernel. Download it with your browser?"});
        EXPECT_EQ(boxButtons(), (std::vector<std::wstring>{L"Yes", L"No"}));
        clickBoxButton(c.button);
        EXPECT_TRUE(openBoxes().empty());
        // Yes opens exactly one address, and No opens none.
        EXPECT_EQ(openedUrls.size(), c.opensInstaller ? 1u : 0u);
        EXPECT_EQ(page(), 2);
        EXPECT_TRUE(mainWindowEnabled());
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(Closing, FinishPageClosesAtOnce) {
    open();
    // A successful install moves the window to page 4, where close asks nothing.
    model->events().onInstallFinished(true);
    ASSERT_EQ(page(), 4);
    click(L"closebtn");
    EXPECT_TRUE(openBoxes().empty());
    EXPECT_GE(quits, 1);
    EXPECT_TRUE(mainWindowGone()) << "the window goes and takes its object with it";
}

// Escape and the desktop's close (its title-bar button, Alt+F4) do what the window's close button does: a
// stray key must not throw a running download away. Only the finish page, whose button closes, closes.
TEST_F(Closing, EscapeAndTheDesktopsCloseDoWhatTheCloseButtonDoes) {
    enum class State { Start, Downloading, Finished };
    struct Case {
        const char* way;
        State state;
        std::vector<std::wstring> boxes;  // what opens instead of leaving
    } cases[] = {
        {"escape", State::Start, {L"Do you want to stop the installation?"}},
        {"escape", State::Downloading, {L"Slow download? Download faster with browser"}},
        {"escape", State::Finished, {}},
        {"desktop", State::Start, {L"Do you want to stop the installation?"}},
        {"desktop", State::Downloading, {L"Slow download? Download faster with browser"}},
        {"desktop", State::Finished, {}},
    };
    for (const Case& c : cases) {
        // The trace numbers the states 0, 1 and 2, in the order of the enum.
        SCOPED_TRACE(std::string(c.way) + " in state " + std::to_string(int(c.state)));
        quits = 0;
        open();
        if (c.state == State::Downloading) {
            frame->showPage(2);
            model->events().onNetProgress(37, 1000000, 2700000);
        }
        // Finished is reached from the start page by the install-finished event alone.
        if (c.state == State::Finished) model->events().onInstallFinished(true);
        auto* window = static_cast<platform::HeadlessWindow*>(frame->GetHWND());
        if (std::string(c.way) == "escape") {
            window->pressKey(platform::Key::Escape);
        } else {
            window->requestClose();
        }
        settle();
        if (c.boxes.empty()) {
            EXPECT_TRUE(mainWindowGone());
            EXPECT_GE(quits, 1);
            EXPECT_FALSE(bool(model->events().onNetProgress)) << "the model no longer calls into the window";
            continue;
        }
        EXPECT_EQ(openBoxes(), c.boxes);
        EXPECT_EQ(quits, 0);
        ASSERT_FALSE(mainWindowGone()) << "the window stays while its box asks";
        EXPECT_TRUE(bool(model->events().onNetProgress)) << "the download goes on";
        // The desktop's close of the window behind the box leaves the answer to the box.
        window->requestClose();
        settle();
        EXPECT_EQ(openBoxes(), c.boxes);
        // Escape in the box is its own close button: back to the window, which goes on.
        CPaintManagerUI* box = windowWith(c.state == State::Start ? L"btnLeft" : L"msgiconimage");
        ASSERT_NE(box, nullptr);
        static_cast<platform::HeadlessWindow*>(box->GetPaintWindow())->pressKey(platform::Key::Escape);
        settle();
        EXPECT_TRUE(openBoxes().empty());
        EXPECT_TRUE(mainWindowEnabled());
        EXPECT_TRUE(mainWindowVisible());
        EXPECT_EQ(quits, 0);
        // The window is destroyed by hand so that each case starts from a new one.
        frame->GetHWND()->destroy();
        settle();
    }
}

}  // namespace
}  // namespace ui_test
