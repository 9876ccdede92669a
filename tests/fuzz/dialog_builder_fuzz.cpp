// Layouts built into a window: the builder's resources and includes (from the real skin folder), the
// controls' attributes, then a layout pass, a paint and a little mouse input on a headless window.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "platform/main_loop.h"
#include "platform/window_headless.h"
#include "skinui/builder/dialog_builder.h"
#include "skinui/core/control.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/color_theme.h"
#include "skinui/render/render_image.h"
#include "skinui/resources/language_table.h"

using namespace SkinUI;

namespace {

class Host : public platform::WindowHandler {
public:
    bool onMessage(platform::Window&, const platform::WindowEvent& event) override {
        intptr_t result = 0;
        return manager.MessageHandler(event, result);
    }
    CPaintManagerUI manager;
};

void resetToolkit() {
    CPaintManagerUI::ResetSkinResources();
    CPaintManagerUI::RemoveAllShared();
    CImageTable::Shared().Clear();
    ClearLanguageStrings();
    LoadThemeColors();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    fuzz::isolatedHome();
    if (platform::initWindowing(true) != platform::WindowProvider::Headless) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring layout = fuzz::textOf(data, size);
    // Text that does not start with "<" names a file: keep every input a layout of its own.
    if (layout.empty() || layout[0] != L'<') layout.insert(0, L"<");

    resetToolkit();
    CPaintManagerUI::SetResourcePath(NIMBARO_SOURCE_DIR L"/skin/");
    {
        Host host;
        std::unique_ptr<platform::HeadlessWindow> window =
            platform::createHeadlessWindow({.title = L"fuzz", .bounds = {0, 0, 320, 240}}, &host);
        host.manager.Init(window.get());
        CDialogBuilder builder;
        CControlUI* root = builder.Create(layout, nullptr, &host.manager);
        if (root) {
            host.manager.AttachDialog(root);
            window->show(false);
            window->pump();
            window->paintNow();
            window->mouseMove(40, 30);
            window->click(160, 120);
            window->pump();
            window->paintNow();
        }
        // As a window goes: Destroy first (a combo's open list goes with it), then the tree.
        window->destroy();
        platform::MainLoop::drain();
        host.manager.RemoveAllTimers();
        host.manager.Init(nullptr);
        window.reset();
    }
    platform::MainLoop::drain();
    resetToolkit();
    return 0;
}
