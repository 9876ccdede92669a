// The application's one main window: made once, brought back to the front by later starts, and closed
// before the model stops at exit.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui_test {
namespace {

class ApplicationWindow : public MainFrameFixture {};

TEST_F(ApplicationWindow, MadeOnceRaisedOnEveryCallClosedAtExit) {
    CMainFrame::showMain(*model);
    settle();
    SkinUI::CPaintManagerUI* pm = windowWith(L"maintab");
    ASSERT_NE(pm, nullptr);
    platform::Window* window = pm->GetPaintWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->hasFocus());
    EXPECT_FALSE(window->isTopMost()) << "raised, not left on top of everything";

    window->minimize();
    window->hide();
    CMainFrame::showMain(*model);  // a second start asks for the window
    settle();
    EXPECT_EQ(windowWith(L"maintab"), pm) << "the same window";
    EXPECT_EQ(window->sizeState(), platform::SizeState::Restored);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->hasFocus());

    CMainFrame::closeMain();
    settle();
    EXPECT_EQ(windowWith(L"maintab"), nullptr);
    EXPECT_FALSE(bool(model->onInstallFinished)) << "the model no longer calls into the window";
    CMainFrame::showMain(*model);
    settle();
    EXPECT_EQ(windowWith(L"maintab"), nullptr) << "not made again while the installer leaves";
}

}  // namespace
}  // namespace ui_test
