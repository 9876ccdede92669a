/*
 * Runs the installer's main window on the headless window provider for the UI tests and reads its
 * state back. SetUp resets the configuration, the skin resources and the language table, builds a
 * DownloaderModel on a folder under the test home, and routes the UI services to fixture fields:
 * opened URLs, free space, install roots and quit requests. Tests call open() and then act through
 * click and clickInBox, which go through settle() so input is pumped and windows are painted
 * before any check. TearDown destroys every window before the model goes. events() reads the
 * analytics requests the server fixture recorded.
 */
#include "ui_fixture.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "model/config_imp.h"
#include "platform/main_loop.h"
#include "platform/window_headless.h"
#include "skinui/controls/progress.h"
#include "skinui/layout/tab_layout.h"
#include "skinui/render/render_image.h"
#include "skinui/resources/language_table.h"
#include "support/test_env.h"
#include "ui/message_boxes.h"
#include "ui/ui_services.h"
#include "utility/text_codec.h"
#include "utility/ui_dispatcher.h"

namespace ui_test {

using SkinUI::CPaintManagerUI;

namespace {

// The cast holds because SetUpTestSuite asserts that the headless provider is the one in use.
platform::HeadlessWindow* headless(platform::Window* window) { return static_cast<platform::HeadlessWindow*>(window); }

}  // namespace

void MainFrameFixture::SetUpTestSuite() {
    // Before the first test's log capture: the runtime installs its own log sink once.
    utility::initRuntime();
    // Passing true asks for the headless provider. A suite that got any other provider stops here,
    // before any window is created.
    ASSERT_EQ(platform::initWindowing(true), platform::WindowProvider::Headless);
    ServerFixture::SetUpTestSuite();
}

void MainFrameFixture::SetUp() {
    ServerFixture::SetUp();
    // The configuration, shared skin resources, image cache and language strings are all global.
    // They are reset for each test so nothing carries over from the previous one.
    ConfigImp::instance()->reset();
    ConfigImp::instance()->setPlayer9();
    SkinUI::CPaintManagerUI::ResetSkinResources();
    SkinUI::CPaintManagerUI::RemoveAllShared();
    SkinUI::CImageTable::Shared().Clear();
    SkinUI::ClearLanguageStrings();
    SkinUI::CPaintManagerUI::SetCurrentLanguage(L"en_US", L"en_US");
    SkinUI::CPaintManagerUI::SetResourcePath(utility::utf8ToWide(NIMBARO_SOURCE_DIR "/skin"));
    std::string table = testing_support::readFile(NIMBARO_SOURCE_DIR "/skin/multi_language.tsv");
    SkinUI::LoadLanguageTable(reinterpret_cast<const uint8_t*>(table.data()), table.size());

    // The folder ends in a slash, the form the start page stores, so tests can compare it directly
    // with what the page shows.
    installDir = home.home() + "/Nimbaro/Nimbaro9/";
    model = std::make_unique<DownloaderModel>();
    model->setStartConfigurationFetch(false);
    model->setInstallPath(utility::utf8ToWide(installDir));
    model->setOpenId(L"555");

    ui::Services& s = ui::services();
    s.openUrl = [this](const std::wstring& address) {
        openedUrls.push_back(address);
        return 1;
    };
    // The lambda reads freeMB when it is called, not when it is installed, so each test can change
    // the reported free space at any time.
    s.freeSpaceMB = [this](const std::wstring&) { return freeMB; };
    s.installRoots = [this] { return std::vector<std::wstring>{utility::utf8ToWide(home.home() + "/")}; };
    s.quit = [this] { ++quits; };
}

void MainFrameFixture::TearDown() {
    // Boxes first, then the main window: each window's object goes with it.
    for (int round = 0; round < 4; ++round) {
        std::vector<CPaintManagerUI*> managers = SkinUI::CPaintManagerUI::GetPaintManagers();
        if (managers.empty()) break;
        for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
            const auto& live = SkinUI::CPaintManagerUI::GetPaintManagers();
            if (std::find(live.begin(), live.end(), *it) == live.end()) continue;
            if (platform::Window* window = (*it)->GetPaintWindow()) window->destroy();
        }
        platform::MainLoop::drain();
    }
    // The window pointer is dropped only after the windows are gone, and the model is stopped
    // before it is released.
    frame = nullptr;
    if (model) model->stop();
    model.reset();
    msg::shownContents().clear();
    ui::resetServices();
    ConfigImp::instance()->reset();
    SkinUI::CPaintManagerUI::ResetSkinResources();
    SkinUI::ClearLanguageStrings();
    ServerFixture::TearDown();
}

void MainFrameFixture::open() {
    frame = CMainFrame::createMain(*model);
    ASSERT_NE(frame, nullptr);
    frame->present();
    settle();
}

void MainFrameFixture::settle() {
    // Each pass drains the main loop, then for each live window records queued input, pumps it and
    // paints. Pumping can destroy a window, so the live list is checked again before painting. The
    // loop returns after a quiet pass, but never before the third pass (i > 1). It gives up after
    // 30 passes.
    for (int i = 0; i < 30; ++i) {
        platform::MainLoop::drain();
        bool busy = false;
        std::vector<CPaintManagerUI*> managers = SkinUI::CPaintManagerUI::GetPaintManagers();
        for (CPaintManagerUI* pm : managers) {
            const auto& live = SkinUI::CPaintManagerUI::GetPaintManagers();
            if (std::find(live.begin(), live.end(), pm) == live.end()) continue;
            platform::Window* window = pm->GetPaintWindow();
            if (!window || window->isDestroyed()) continue;
            busy |= headless(window)->hasQueuedInput();
            headless(window)->pump();
            if (std::find(live.begin(), live.end(), pm) == live.end()) continue;
            if (!window->isDestroyed()) busy |= headless(window)->paintNow();
        }
        if (!busy && i > 1) return;
    }
}

// Each slice runs the main loop for up to 50 ms or until done() is true, then settles the windows.
// The result is false only if the deadline has passed while done() is still false.
bool MainFrameFixture::waitFor(const std::function<bool()>& done, uint32_t timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::MainLoop::runUntil(done, 50);
        settle();
    }
    return true;
}

// Newest first, so when a box is open over the main window, the box is found.
SkinUI::CPaintManagerUI* MainFrameFixture::windowWith(const std::wstring& name) {
    const auto& managers = SkinUI::CPaintManagerUI::GetPaintManagers();
    for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
        if ((*it)->GetPaintWindow() && (*it)->FindControl(name)) return *it;
    }
    return nullptr;
}

// The main window is searched first; after that, any window with a control of that name.
SkinUI::CControlUI* MainFrameFixture::control(const std::wstring& name) {
    if (!mainWindowGone()) {
        if (SkinUI::CControlUI* c = frame->GetPaintManager().FindControl(name)) return c;
    }
    SkinUI::CPaintManagerUI* pm = windowWith(name);
    return pm ? pm->FindControl(name) : nullptr;
}

std::wstring MainFrameFixture::text(const std::wstring& name) {
    SkinUI::CControlUI* c = control(name);
    // "?" marks a missing control, so it cannot be mistaken for an empty text.
    if (!c) return L"?";
    std::wstring shown = c->GetText();
    // The stored text is passed through ResolveText, and the resolved form is what tests compare
    // against.
    SkinUI::ResolveText(shown);
    return shown;
}

int MainFrameFixture::barValue(const std::wstring& name) {
    auto* bar = static_cast<SkinUI::CProgressUI*>(control(name));
    // -1 here, and in page(), marks a missing control, since 0 is a valid value.
    return bar ? bar->GetValue() : -1;
}

int MainFrameFixture::page() {
    auto* tab = static_cast<SkinUI::CTabLayoutUI*>(control(L"maintab"));
    return tab ? tab->GetCurSel() : -1;
}

void MainFrameFixture::click(const std::wstring& name) {
    settle();  // a page just selected is laid out by its first paint
    SkinUI::CControlUI* c = control(name);
    ASSERT_NE(c, nullptr) << utility::wideToUtf8(name);
    ASSERT_TRUE(c->IsVisible()) << utility::wideToUtf8(name) << " is hidden";
    const SkinUI::SkinRect& r = c->GetPos();
    // The click lands at the centre of the control, on the window of the manager that owns it,
    // which may be a box.
    headless(c->GetManager()->GetPaintWindow())->click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    settle();
}

std::vector<std::wstring> MainFrameFixture::openBoxes() {
    std::vector<std::wstring> out;
    for (CPaintManagerUI* pm : SkinUI::CPaintManagerUI::GetPaintManagers()) {
        platform::Window* window = pm->GetPaintWindow();
        if (!window || !window->isVisible()) continue;
        // Any visible window with a message label counts as a box, and the label's raw, unresolved
        // text is returned.
        if (SkinUI::CControlUI* text = pm->FindControl(L"descriptlabel")) out.push_back(text->GetText());
    }
    return out;
}

std::wstring MainFrameFixture::boxText(const std::wstring& name) {
    SkinUI::CPaintManagerUI* pm = windowWith(L"descriptlabel");
    SkinUI::CControlUI* c = pm ? pm->FindControl(name) : nullptr;
    return c ? c->GetText() : L"?";
}

void MainFrameFixture::clickInBox(const std::wstring& name) {
    settle();
    SkinUI::CPaintManagerUI* pm = windowWith(L"descriptlabel");
    ASSERT_NE(pm, nullptr) << "no box is open";
    SkinUI::CControlUI* c = pm->FindControl(name);
    ASSERT_NE(c, nullptr) << utility::wideToUtf8(name);
    const SkinUI::SkinRect& r = c->GetPos();
    headless(pm->GetPaintWindow())->click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    settle();
}

bool MainFrameFixture::mainWindowEnabled() { return !mainWindowGone() && frame->GetHWND()->isEnabled(); }
bool MainFrameFixture::mainWindowVisible() { return !mainWindowGone() && frame->GetHWND()->isVisible(); }
// The main window counts as gone when there is no frame, or when no window still holds the main
// tab.
bool MainFrameFixture::mainWindowGone() const { return !frame || windowWith(L"maintab") == nullptr; }

std::vector<std::pair<std::string, std::string>> MainFrameFixture::events() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Only requests to /mp/collect whose JSON body is an object with an "events" member count.
    // Only the first event of each request is read, as its name and its event_label.
    for (const testing_support::RecordedRequest& r : server().requests()) {
        if (r.path != "/mp/collect") continue;
        rapidjson::Document doc;
        doc.Parse(r.body.c_str());
        if (!doc.IsObject() || !doc.HasMember("events")) continue;
        const auto& e = doc["events"][0];
        out.emplace_back(e["name"].GetString(), e["params"]["event_label"].GetString());
    }
    return out;
}

bool MainFrameFixture::waitForEvent(const std::string& name, uint32_t timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (const auto& e : events())
            if (e.first == name) return true;
        // The recorded requests are read again every 20 ms. The deadline is checked only after a
        // full read, so there is always at least one look at the recorded events.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace ui_test
