// Start-up costs of the skinned UI, in a headless window (no display needed):
//   SkinArchiveExtract   unpacking the embedded skin archive into memory
//   LoadSkinArchive      the same as the installer does it at start, with the string table
//   StartPageFirstPaint  building the main window's layout, its first layout pass and first paint, with
//                        the picture cache emptied each time (fonts stay loaded: a warm process)
//
//   build/tools/bench/skin_bench [--benchmark_repetitions=5 ...]
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/main_loop.h"
#include "platform/system.h"
#include "platform/window_headless.h"
#include "skinui/builder/window_impl_base.h"
#include "skinui/core/control.h"
#include "skinui/render/render_image.h"
#include "skinui/resources/archive.h"
#include "skinui/resources/embedded_skin.h"
#include "skinui/resources/language_table.h"
#include "skinui/resources/resource_module.h"
#include "utility/text_codec.h"

namespace {

using namespace SkinUI;

// The resource id must match in two places: main registers the embedded archive under it, and
// loadSkin asks for it.
constexpr unsigned kSkinArchiveId = 129;
// Face name for the default font and for every numbered font in InitWindow.
constexpr const wchar_t* kFace = L"微软雅黑";

// A function-local static, so the whole process shares one module, built from the executable's
// path on first use. main adds the archive resource to it before any benchmark runs.
CResourceModule& module() {
    static CResourceModule instance(utility::utf8ToWide(platform::executablePath()));
    return instance;
}

void loadSkin() {
    // Skin resources and language strings are cleared first so that each call does a full load
    // instead of reusing the previous one. The instance and language must be set before
    // LoadSkinArchive reads the archive and its string table.
    CPaintManagerUI::ResetSkinResources();
    ClearLanguageStrings();
    CPaintManagerUI::SetInstance(&module());
    CPaintManagerUI::SetCurrentLanguage(L"en_US", L"en_US");
    CPaintManagerUI::LoadSkinArchive(kSkinArchiveId, L"multi_language.tsv");
}

// The main window as the installer opens it on its start page: shared fonts and the start page's texts.
class StartPage : public WindowImplBase {
public:
    // Treats the window handle as a HeadlessWindow, matching the headless windowing that main
    // turns on.
    platform::HeadlessWindow& headless() const { return *static_cast<platform::HeadlessWindow*>(GetHWND()); }
    void settle() {
        // At most 20 rounds of draining the main loop and pumping window events. It stops early on
        // the first round that paints nothing and leaves no queued input, so a window that keeps
        // repainting cannot hang the benchmark.
        for (int i = 0; i < 20; ++i) {
            platform::MainLoop::drain();
            headless().pump();
            if (!headless().paintNow() && !headless().hasQueuedInput()) break;
        }
    }

protected:
    std::wstring_view GetWindowClassName() const override { return L"SkinBench"; }
    std::wstring GetSkinFolder() override { return L""; }
    std::wstring GetSkinFile() override { return L"mainframe.xml"; }
    void InitWindow() override {
        CPaintManagerUI& pm = GetPaintManager();
        pm.SetDefaultFont(kFace, 12, false, false, false, true);
        // Font ids 0 to 6 get sizes 12 to 24 in steps of 2; for example, id 3 is 18.
        for (int id = 0; id <= 6; ++id) pm.AddFont(id, kFace, 12 + 2 * id, false, false, false, true);
        set(L"protocollinkbtn", L"<u>" + GetLanguageString(L"protocol_accept_btn").value_or(L"") + L"</u>");
        set(L"pathedit", L"/home/user/Nimbaro/Nimbaro9");
    }

private:
    // Silently skips names that the layout does not contain.
    void set(const wchar_t* name, const std::wstring& text) {
        if (CControlUI* control = GetPaintManager().FindControl(name)) control->SetText(text);
    }
};

void SkinArchiveExtract(benchmark::State& state) {
    std::span<const uint8_t> archive = EmbeddedSkinArchive();
    // Each iteration unpacks into a fresh map, so allocation is part of the cost. DoNotOptimize
    // keeps the map from being optimised away.
    for (auto _ : state) {
        std::map<std::wstring, std::vector<uint8_t>> entries;
        int result = ExtractArchive(archive.data(), archive.size(),
                                    [&entries](const std::wstring& name, const uint8_t* bytes, size_t length) {
                                        entries[name].assign(bytes, bytes + length);
                                    });
        if (result != kArchiveOk) state.SkipWithError("the skin archive did not unpack");
        benchmark::DoNotOptimize(entries);
    }
    // Counts the packed archive size per iteration, so the reported rate is input throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.size()));
}
BENCHMARK(SkinArchiveExtract)->Unit(benchmark::kMillisecond);

void LoadSkinArchive(benchmark::State& state) {
    for (auto _ : state) loadSkin();
}
BENCHMARK(LoadSkinArchive)->Unit(benchmark::kMillisecond);

void StartPageFirstPaint(benchmark::State& state) {
    // The skin is loaded once, outside the timed loop. Clearing the picture cache here makes the
    // first iteration start cold like the others.
    loadSkin();
    CImageTable::Shared().Clear();
    for (auto _ : state) {
        auto window = std::make_unique<StartPage>();
        if (!window->Create(nullptr, L"skin_bench", wndstyle::kPopup, 0)) {
            state.SkipWithError("no window");
            break;
        }
        window->headless().setComposited(true);
        window->ShowWindow(true, false);
        window->settle();
        // A window that was never painted marks the run as skipped rather than timing it.
        if (window->headless().paintCount() == 0) state.SkipWithError("the window was not painted");
        // Teardown is untimed: destroying the window, dropping shared paint-manager resources and
        // emptying the picture cache, so the next iteration rebuilds its pictures.
        state.PauseTiming();
        window.reset();
        CPaintManagerUI::RemoveAllShared();
        CImageTable::Shared().Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(StartPageFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    platform::initWindowing(true);
    // The archive is registered before the benchmarks are set up, so every benchmark can find it
    // under the "ZIPRES" type.
    module().AddResource(L"ZIPRES", ResourceIdName(kSkinArchiveId), EmbeddedSkinArchive());
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
