#pragma once
// The installer's main window on the headless window provider, with the real skin, a model pointed at
// the local HTTPS test server, and the outside world (browser, disks, end of the loop) recorded instead of
// used. Windows are driven by control name: click(L"installnowbtn"), boxText(L"descriptlabel").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/downloader_model.h"
#include "skinui/core/control.h"
#include "skinui/core/paint_manager.h"
#include "support/server_fixture.h"
#include "ui/main_frame.h"

namespace ui_test {

using SkinUI::CPaintManagerUI;

class MainFrameFixture : public testing_support::ServerFixture {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the main window (once the test has set up the model as it wants).
    void open();
    // Delivers queued input, posted tasks and paints of every window until nothing is left to do.
    void settle();
    // Runs the UI loop until `done` (generous deadline).
    bool waitFor(const std::function<bool()>& done, uint32_t timeoutMs = 20000);

    // The paint manager of the open window that has a control `name`, the newest first; null when none.
    static SkinUI::CPaintManagerUI* windowWith(const std::wstring& name);
    // The control `name` of the main window, or of the newest other window that has one.
    SkinUI::CControlUI* control(const std::wstring& name);
    // The text as shown: "@" + identifier comes from the string table.
    std::wstring text(const std::wstring& name);
    bool visible(const std::wstring& name) { return control(name) && control(name)->IsVisible(); }
    bool enabled(const std::wstring& name) { return control(name) && control(name)->IsEnabled(); }
    int barValue(const std::wstring& name);
    int page();
    // A click in the middle of the control `name` of the window that has it (the main window first).
    void click(const std::wstring& name);
    // The open message boxes' contents (the general box and the exit confirmation).
    std::vector<std::wstring> openBoxes();
    // The text of `name` in the newest message box.
    std::wstring boxText(const std::wstring& name);
    void clickInBox(const std::wstring& name);
    bool mainWindowEnabled();
    bool mainWindowVisible();
    bool mainWindowGone() const;

    // Analytics events the server received, as (name, label).
    std::vector<std::pair<std::string, std::string>> events() const;
    bool waitForEvent(const std::string& name, uint32_t timeoutMs = 20000) const;

    std::unique_ptr<DownloaderModel> model;
    CMainFrame* frame = nullptr;
    std::string installDir;
    std::vector<std::wstring> openedUrls;
    int quits = 0;
    double freeMB = 50000;

private:
    bool frameAlive_ = false;
};

}  // namespace ui_test
