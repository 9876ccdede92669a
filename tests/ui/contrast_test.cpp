// Every text the installer's windows show reads against what is drawn behind it: 4.5:1 (WCAG AA), measured
// on the rendered pixels. Each text control is painted with its text and without it; the pixels that
// change are the text's, and the strongest of them against the same pixel without the text is the text's
// contrast (anti-aliased edges are weaker by nature).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/window_headless.h"
#include "skinui/core/control.h"
#include "ui/message_boxes.h"
#include "ui_fixture.h"
#include "utility/text_codec.h"

namespace ui_test {
namespace {

double channel(uint32_t pixel, int shift) {
    const double c = ((pixel >> shift) & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t pixel) {
    return 0.2126 * channel(pixel, 16) + 0.7152 * channel(pixel, 8) + 0.0722 * channel(pixel, 0);
}

double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ContrastFormula, MatchesKnownPairs) {
    EXPECT_NEAR(contrast(0x000000, 0xFFFFFF), 21.0, 0.01);
    EXPECT_NEAR(contrast(0x880000, 0x17254A), 1.4, 0.2) << "the old path error on the navy";
    EXPECT_GT(contrast(0xFF8A80, 0x17254A), 4.5);
}

class Contrast : public MainFrameFixture {
protected:
    // The window's pixels (0xRRGGBB, row by row) after a fresh paint.
    static std::vector<uint32_t> render(CPaintManagerUI* pm) {
        auto* window = static_cast<platform::HeadlessWindow*>(pm->GetPaintWindow());
        window->invalidate();
        window->paintNow();
        cairo_surface_t* surface = window->surface();
        cairo_surface_flush(surface);
        const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<uint32_t> out(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[size_t(y) * w + x] = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
        return out;
    }

    // Each visible text of the window's tree: the name and its measured contrast.
    std::vector<std::pair<std::string, double>> measure(CPaintManagerUI* pm) {
        std::vector<SkinUI::CControlUI*> texts;
        pm->GetRoot()->FindControl(
            [](SkinUI::CControlUI* c, void* data) -> SkinUI::CControlUI* {
                // A disabled control asks for no contrast (WCAG): its dimness says it is off.
                if (!c->GetText().empty() && !c->GetInterface(L"IContainer") && c->IsEnabled() &&
                    !IsEmptyRect(c->GetPos()))
                    static_cast<std::vector<SkinUI::CControlUI*>*>(data)->push_back(c);
                return nullptr;
            },
            &texts, SkinUI::UIFIND_VISIBLE);
        EXPECT_FALSE(texts.empty());
        std::vector<std::pair<std::string, double>> out;
        for (SkinUI::CControlUI* c : texts) {
            const std::vector<uint32_t> with = render(pm);
            const std::wstring text = c->GetText();
            c->SetText(L"");
            settle();
            const std::vector<uint32_t> without = render(pm);
            c->SetText(text);
            settle();
            double best = 0;
            for (size_t i = 0; i < with.size() && i < without.size(); ++i) {
                if (with[i] != without[i]) best = std::max(best, contrast(with[i], without[i]));
            }
            std::string name = utility::wideToUtf8(c->GetName().empty() ? text : c->GetName());
            // Outside the window (the pages' cut parts) nothing shows, nothing changes: not a text one reads.
            if (best > 0) out.emplace_back(name, best);
        }
        return out;
    }

    void expectReadable(CPaintManagerUI* pm, const char* where) {
        ASSERT_NE(pm, nullptr) << where;
        auto measured = measure(pm);
        EXPECT_FALSE(measured.empty()) << where;
        for (const auto& [name, ratio] : measured) EXPECT_GE(ratio, 4.5) << where << ": " << name;
    }
};

TEST_F(Contrast, EveryPageAndBoxReadsAtFourAndAHalfToOne) {
    open();
    expectReadable(windowWith(L"maintab"), "start page");
    click(L"closebtn");
    expectReadable(windowWith(L"btnLeft"), "exit confirmation");
    clickInBox(L"btnRight");
    click(L"userdefinitionBtn");
    frame->applyInstallPath(L"relative/");
    settle();
    ASSERT_TRUE(visible(L"pathErrorLabel"));
    expectReadable(windowWith(L"maintab"), "custom folder with the path error");
    frame->showPage(2);
    model->events().onNetProgress(37, 1000000, 2700000);
    settle();
    expectReadable(windowWith(L"maintab"), "progress page");
    click(L"closebtn");
    expectReadable(windowWith(L"msgiconimage"), "slow-download prompt");
    clickInBox(L"closebtn");
    model->events().onInstallFinished(true);
    settle();
    expectReadable(windowWith(L"maintab"), "finish page");
}

}  // namespace
}  // namespace ui_test
