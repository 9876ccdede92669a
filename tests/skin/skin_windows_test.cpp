// The installer's three windows built from the embedded skin and staged as their window code stages them
// (texts, button pictures, the message box's buttons):
//   - reference pictures of the start page, the exit confirmation and the message box in English, Chinese,
//     Arabic and Persian, two of them painted at scale 2, and of every page and box in Arabic, Persian
//     (mirrored), German, Japanese and Turkish;
//   - in every language of the string table, every visible text fits its control and has a glyph for each
//     character.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/main_loop.h"
#include "platform/system.h"
#include "platform/window_headless.h"
#include "render_test_support.h"
#include "skinui/builder/control_factory.h"
#include "skinui/builder/window_impl_base.h"
#include "skinui/controls/label.h"
#include "skinui/core/container.h"
#include "skinui/render/render_font.h"
#include "skinui/render/render_html.h"
#include "skinui/render/render_text.h"
#include "skinui/resources/embedded_skin.h"
#include "skinui/resources/language_table.h"
#include "skinui/resources/resource_module.h"
#include "ui/language_forms.h"
#include "ui/progress_format.h"
#include "utility/text_codec.h"

namespace {

using namespace SkinUI;

constexpr unsigned kSkinArchiveId = 129;
constexpr int kTolerance = 8;

std::string narrow(const std::wstring& w) { return utility::wideToUtf8(w); }

class SkinWindow : public WindowImplBase {
public:
    explicit SkinWindow(std::wstring layout) : layout_(std::move(layout)) {}
    platform::HeadlessWindow& headless() const { return *static_cast<platform::HeadlessWindow*>(GetHWND()); }
    CControlUI* find(const std::wstring& name) { return GetPaintManager().FindControl(name); }
    void set(const std::wstring& name, const std::wstring& attribute, const std::wstring& value) {
        CControlUI* control = find(name);
        ASSERT_NE(control, nullptr) << narrow(name);
        control->SetAttribute(attribute, value);
    }
    void settle() {
        for (int i = 0; i < 20; ++i) {
            platform::MainLoop::drain();
            headless().pump();
            if (!headless().paintNow() && !headless().hasQueuedInput()) break;
        }
    }

protected:
    std::wstring_view GetWindowClassName() const override { return L"SkinWindow"; }
    std::wstring GetSkinFolder() override { return L""; }
    std::wstring GetSkinFile() override { return layout_; }

private:
    std::wstring layout_;
};

std::wstring text(const std::wstring& id) { return GetLanguageString(id).value_or(id); }

// The window code's staging of each window (the main window's start page and its other states, the exit
// confirmation, the message box asking about a slow download).
using Stage = std::function<void(SkinWindow&)>;

struct Scene {
    std::string name;
    std::wstring layout;
    Stage stage;
};

void startPage(SkinWindow& w) {
    w.set(L"protocollinkbtn", L"text", L"<u>" + text(L"protocol_accept_btn") + L"</u>");
    w.set(L"pathedit", L"text", L"/home/user/Nimbaro");
}

void customFolder(SkinWindow& w) {
    startPage(w);
    w.set(L"userdefinitionsui", L"visible", L"true");
    w.set(L"userdefinitionLayout", L"visible", L"false");
    w.set(L"backLayout", L"visible", L"true");
    w.set(L"installnowbtn", L"text", text(L"Button_install_now"));
}

void page(SkinWindow& w, int index) { w.set(L"maintab", L"selectedid", std::to_wstring(index)); }

void exitBox(SkinWindow& w) {
    w.set(L"titlelabel", L"text", text(L"MSGBox_noice"));
    w.set(L"descriptlabel", L"text", text(L"MsgBox_exit"));
    w.set(L"btnLeft", L"text", text(L"Yes"));
    w.set(L"btnRight", L"text", text(L"No"));
    w.set(L"btnSure", L"text", text(L"Yes"));
    for (auto [name, file] : {std::pair{L"btnLeft", L"button_box_cancel.png"}, {L"btnRight", L"button_box_hot.png"}}) {
        const std::wstring f = std::wstring(L"file='") + file + L"' source='";
        w.set(name, L"normalimage", f + L"0,0,100,32'");
        w.set(name, L"hotimage", f + L"100,0,200,32'");
        w.set(name, L"pushedimage", f + L"200,0,300,32'");
    }
}

// A button of the message box as the box's code makes it, plain or highlighted.
void addBoxButton(SkinWindow& w, const std::wstring& caption, bool highlighted) {
    auto* bar = static_cast<IContainerUI*>(w.find(L"bottombar")->GetInterface(L"IContainer"));
    CControlUI* button = CControlFactory::Instance().Create(L"CButtonUI");
    const std::wstring file = highlighted ? L"common\\btn_bg_default.png" : L"common\\btn_bg.png";
    std::wstring attributes =
        L"height=\"30\" valign=\"vcenter\" textpadding=\"20,0,20,0\" padding=\"10,0,10,0\" "
        L"showcursor=\"true\" minwidthex=\"100\" font=\"1\" minwidth=\"90\" showhtml=\"true\" "
        L"textcolor=\"" +
        std::wstring(highlighted ? L"#FF000000" : L"#FF17171A") + L"\"";
    const wchar_t* states[] = {L"normalimage", L"hotimage", L"pushedimage"};
    for (int i = 0; i < 3; ++i) {
        attributes += std::wstring(L" ") + states[i] + L"=\"file='" + file + L"' source='" + std::to_wstring(20 * i) +
                      L",0," + std::to_wstring(20 * i + 20) + L",28' corner='6,6,6,6'\"";
    }
    button->ApplyAttributeList(attributes);
    button->SetText(caption);
    bar->AddAt(button, bar->GetCount() - 1);
}

// A message box as the box's code fills it: title and content ids, and buttons (id, highlighted).
void box(SkinWindow& w, const std::wstring& title, const std::wstring& content,
         const std::vector<std::pair<std::wstring, bool>>& buttons) {
    w.set(L"titlelabel", L"text", text(title));
    for (auto [name, value] :
         {std::pair{L"align", L"center"}, {L"valign", L"vcenter"}, {L"multiline", L"true"}, {L"showhtml", L"true"}}) {
        w.set(L"descriptlabel", name, value);
    }
    w.set(L"descriptlabel", L"text", text(content));
    for (const auto& [id, highlighted] : buttons) addBoxButton(w, text(id), highlighted);
}

void messageBox(SkinWindow& w) {
    box(w, L"MSGBox_noice", L"download_slowtip", {{L"download_close", false}, {L"downloadBybrowser", true}});
}

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all{
        {"main", L"mainframe.xml", startPage},
        {"main_custom_folder", L"mainframe.xml", customFolder},
        {"main_licence", L"mainframe.xml", [](SkinWindow& w) { page(w, 1); }},
        {"main_progress", L"mainframe.xml",
         [](SkinWindow& w) {
             page(w, 2);
             ui::NetProgressView view = ui::netProgressView(45, 241172480, 536870912, L"en", text(L"Label_downloading"),
                                                            ui::currentLanguageForms());
             w.set(L"loadingprogresslabel", L"text", view.status);
             w.set(L"downloadProgressLabel", L"text", view.sizes);
             w.set(L"installprogressbar", L"value", std::to_wstring(view.bar));
         }},
        {"main_game", L"mainframe.xml",
         [](SkinWindow& w) {
             page(w, 3);
             w.set(L"apkinstallprogresslabel", L"text",
                   ui::apkProgressText(text(L"progress_downloading_label2"), L"Tiny Racer", 1, 2, 102 * 1048576ull,
                                       340 * 1048576ull, ui::currentLanguageForms()));
             w.set(L"apkinstallprogressbar", L"value", L"30");
         }},
        {"main_game_installing", L"mainframe.xml",
         [](SkinWindow& w) {
             page(w, 3);
             w.set(L"apkinstallprogresslabel", L"text", ui::textWithName("Label_installingapp_waiting", L"Tiny Racer"));
             w.set(L"apkinstallprogressbar", L"value", L"60");
         }},
        {"main_finish", L"mainframe.xml", [](SkinWindow& w) { page(w, 4); }},
        {"downloaderbox", L"downloaderbox.xml", exitBox},
        {"messagebox", L"common/xml_messagebox.xml", messageBox},
        {"errorbox", L"common/xml_messagebox.xml",
         [](SkinWindow& w) {
             box(w, L"MsgBox_error", L"MsgBox_accept_protocol", {{L"confirm", true}});
         }},
        {"failedbox", L"common/xml_messagebox.xml",
         [](SkinWindow& w) {
             box(w, L"MSGBox_noice", L"download_error_tip2", {{L"Yes", true}, {L"No", false}});
         }},
    };
    return all;
}

const Scene& scene(const std::string& name) {
    for (const Scene& s : scenes()) {
        if (s.name == name) return s;
    }
    throw std::invalid_argument(name);
}

// The toolkit set up as the installer sets it up for `language`: the embedded skin, its string table in
// that language, and the fonts the main window shares with its boxes.
class SkinWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(platform::initWindowing(true), platform::WindowProvider::Headless); }
    void TearDown() override { reset(); }
    static void reset() {
        CPaintManagerUI::ResetSkinResources();
        CPaintManagerUI::RemoveAllShared();
        CImageTable::Shared().Clear();
        ClearLanguageStrings();
    }

    void useLanguage(const std::wstring& language) {
        reset();
        module_ = std::make_unique<CResourceModule>(utility::utf8ToWide(platform::executablePath()));
        module_->AddResource(L"ZIPRES", ResourceIdName(kSkinArchiveId), EmbeddedSkinArchive());
        CPaintManagerUI::SetInstance(module_.get());
        CPaintManagerUI::SetCurrentLanguage(language, L"en_US");
        CPaintManagerUI::LoadSkinArchive(kSkinArchiveId, L"multi_language.tsv");
        CPaintManagerUI shared;
        shared.SetDefaultFont(L"微软雅黑", 12, false, false, false, true);
        for (int id = 0; id <= 6; ++id) shared.AddFont(id, L"微软雅黑", 12 + 2 * id, false, false, false, true);
    }

    std::unique_ptr<SkinWindow> open(const Scene& s) {
        auto window = std::make_unique<SkinWindow>(s.layout);
        EXPECT_NE(window->Create(nullptr, L"skin", wndstyle::kPopup, 0), nullptr);
        window->headless().setComposited(true);
        s.stage(*window);
        window->ShowWindow(true, false);
        window->settle();
        return window;
    }

    // The language codes of the table's first row, after its two header cells.
    static std::vector<std::wstring> tableLanguages() {
        std::vector<uint8_t> bytes = CPaintManagerUI::LoadFileData(L"multi_language.tsv");
        std::string all(bytes.begin(), bytes.end());
        std::string first = all.substr(0, all.find_first_of("\r\n"));
        std::vector<std::wstring> codes;
        size_t start = 0;
        for (int cell = 0; start <= first.size(); ++cell) {
            size_t tab = first.find('\t', start);
            std::string code = first.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (cell >= 2 && !code.empty()) codes.push_back(utility::utf8ToWide(code));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        return codes;
    }

    std::unique_ptr<CResourceModule> module_;
};

// ---- reference pictures ----

struct Shot {
    std::string scene;
    const wchar_t* language;
    int scale = 1;  // 2: painted as a GDK_SCALE=2 desktop has it painted, into a surface of device scale 2
    std::string name() const {
        return scene + "_" + narrow(language) + (scale > 1 ? "_" + std::to_string(scale) + "x" : "");
    }
};

class SkinWindowPictures : public SkinWindows, public ::testing::WithParamInterface<Shot> {};

// The window painted once more, whole, into a surface `scale` times as dense, prefilled as the window
// provider prefills it; returned with a device scale of 1 again, so that it can be copied pixel for pixel.
cairo_surface_t* paintScaled(SkinWindow& window, int scale) {
    const platform::Rect client = window.headless().clientRect();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, client.width() * scale, client.height() * scale);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* cr = cairo_create(surface);
    if (!window.GetPaintManager().IsLayered()) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    platform::WindowEvent paint;
    paint.message = platform::Message::Paint;
    paint.cairo = cr;
    paint.rect = client;
    intptr_t result = 0;
    window.GetPaintManager().MessageHandler(paint, result);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_set_device_scale(surface, 1, 1);
    return surface;
}

TEST_P(SkinWindowPictures, LookLikeTheReference) {
    const Shot& shot = GetParam();
    useLanguage(shot.language);
    auto window = open(scene(shot.scene));
    cairo_surface_t* drawn =
        shot.scale > 1 ? paintScaled(*window, shot.scale) : cairo_surface_reference(window->headless().surface());
    render_test::Canvas canvas(cairo_image_surface_get_width(drawn), cairo_image_surface_get_height(drawn), 0);
    cairo_set_operator(canvas.cr(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(canvas.cr(), drawn, 0, 0);
    cairo_paint(canvas.cr());
    cairo_surface_destroy(drawn);
    render_test::expectMatchesReference(canvas, shot.name() + ".png", kTolerance, "tests/skin");
}

std::vector<Shot> shots() {
    std::vector<Shot> all;
    for (const char* s : {"main", "downloaderbox", "messagebox"}) {
        for (const wchar_t* language : {L"en_US", L"zh_CN", L"ar_IL", L"fa_IR"}) all.push_back({s, language});
    }
    // HiDPI: the 2x pictures, crisp text, and the nine-grids of a layered box with their 1x corners.
    all.push_back({"main", L"en_US", 2});
    all.push_back({"messagebox", L"ar_IL", 2});
    // Every page and box in the two right-to-left languages and in three whose word order, colon, percent
    // form or script differ most from English.
    for (const wchar_t* language : {L"ar_IL", L"fa_IR", L"de_DE", L"ja_JP", L"tr_TR"}) {
        for (const Scene& s : scenes()) {
            bool taken = false;
            for (const Shot& shot : all)
                taken = taken || (shot.scene == s.name && std::wstring_view(shot.language) == language);
            if (!taken) all.push_back({s.name, language});
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Skin, SkinWindowPictures, ::testing::ValuesIn(shots()),
                         [](const ::testing::TestParamInfo<Shot>& info) { return info.param.name(); });

// ---- texts in every language ----

// The text as drawn, without its inline tags.
std::wstring withoutTags(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        bool tag = (c == L'<' || c == L'{') && i + 1 < text.size() &&
                   ((text[i + 1] >= L'a' && text[i + 1] <= L'z') || text[i + 1] == L'/');
        size_t end = tag ? text.find(c == L'<' ? L'>' : L'}', i) : std::wstring::npos;
        if (end == std::wstring::npos) {
            out += c;
            continue;
        }
        i = end;
    }
    return out;
}

// One line per visible text that does not fit its control or lacks glyphs: "scene control: why".
void checkTexts(const std::string& sceneName, CPaintManagerUI& manager, CControlUI* control,
                std::vector<std::string>& problems) {
    if (!control->IsVisible()) return;
    if (auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"))) {
        for (int i = 0; i < container->GetCount(); ++i)
            checkTexts(sceneName, manager, container->GetItemAt(i), problems);
    }
    auto* label = static_cast<CLabelUI*>(control->GetInterface(L"Label"));
    if (!label) return;
    std::wstring shown = label->GetText();
    ResolveText(shown);
    shown = withoutTags(shown);
    if (shown.empty()) return;
    const std::string where = sceneName + " " + narrow(label->GetName()) + " \"" + narrow(shown) + "\": ";

    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    render_font::LayoutPtr layout = render_font::MakeLayout(cr, render_font::FontOf(&manager, label->GetFont()), shown);
    const int unknown = pango_layout_get_unknown_glyphs_count(layout.get());
    if (unknown > 0) problems.push_back(where + std::to_string(unknown) + " characters without a glyph");

    const SkinRect pad = label->GetTextPadding();
    const SkinRect& pos = label->GetPos();
    const int room = RectWidth(pos) - pad.left - pad.right;
    const int height = RectHeight(pos) - pad.top - pad.bottom;
    // Measured by the painter that draws it: formatted text is laid out word by word.
    SkinRect rect{0, 0, label->IsMultiLine() ? room : 1 << 20, 0};
    unsigned style = (label->GetTextStyle() & ~TextStyle::EndEllipsis) | TextStyle::CalcRect;
    if (label->IsShowHtml()) {
        std::wstring raw = label->GetText();
        ResolveText(raw);
        THtmlTextOptions options;
        options.images = &manager.GetImageTable();
        DrawHtmlText(cr, &manager, rect, raw, 0, label->GetFont(), style, options);
    } else {
        DrawText(cr, &manager, rect, shown, 0, label->GetFont(), style);
    }
    if (!label->IsMultiLine() && RectWidth(rect) > room) {
        problems.push_back(where + std::to_string(RectWidth(rect)) + " px wide in " + std::to_string(room));
    }
    // A single line is centred and may lose the empty room above and below its glyphs, not the glyphs.
    const int needed = label->IsMultiLine() ? RectHeight(rect) : render_font::FontOf(&manager, label->GetFont()).size;
    if (needed > height) {
        problems.push_back(where + std::to_string(needed) + " px high in " + std::to_string(height));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
}

TEST_F(SkinWindows, EveryTextFitsItsControlWithRealGlyphsInEveryLanguage) {
    useLanguage(L"en_US");
    const std::vector<std::wstring> languages = tableLanguages();
    ASSERT_EQ(languages.size(), 19u);
    std::vector<std::string> problems;
    for (const std::wstring& language : languages) {
        useLanguage(language);
        for (const Scene& s : scenes()) {
            auto window = open(s);
            checkTexts(narrow(language) + " " + s.name, window->GetPaintManager(), window->GetPaintManager().GetRoot(),
                       problems);
        }
    }
    std::string report;
    for (const std::string& p : problems) report += p + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " texts do not fit or lack glyphs:\n" << report;
}

}  // namespace
