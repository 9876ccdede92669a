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
    EXPECT_FALSE(bool(model->events().onInstallFinished)) << "the model no longer calls into the window";
    CMainFrame::showMain(*model);
    settle();
    EXPECT_EQ(windowWith(L"maintab"), nullptr) << "not made again while the installer leaves";
}

// The installer starts its network work from this: it must come once, after a frame was painted.
TEST_F(ApplicationWindow, FirstFrameIsReportedOnceAfterThePaint) {
    int firstFrames = 0, later = 0;
    CMainFrame::showMain(*model, [&] { ++firstFrames; });
    EXPECT_EQ(firstFrames, 0) << "reported before anything was painted";
    settle();
    EXPECT_EQ(firstFrames, 1);
    SkinUI::CPaintManagerUI* pm = windowWith(L"maintab");
    ASSERT_NE(pm, nullptr);
    pm->Invalidate();
    CMainFrame::showMain(*model, [&] { ++later; });  // a second start: the window exists already
    settle();
    EXPECT_EQ(firstFrames, 1) << "reported again for a later frame";
    EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace ui_test
