// skinui-render LAYOUT [--skin DIR] [--lang CODE] [--size WxH] [--no-compositor] [--shared-font ID:FACE:SIZE[:bold]]...
//               [--set NAME:ATTRIBUTE=VALUE]... [--insert PARENT:INDEX:CLASS:ATTRIBUTES]... [--dump] [--png FILE]
//
// Builds a layout the way a skinned window does, in a headless window, lays it out at the window's size
// (the layout's "size", or --size) and then, with --dump, prints one line per control in tree order:
//   depth <TAB> class <TAB> name <TAB> visible (1/0) <TAB> left,top,right,bottom
// and with --png paints the window into a PNG file. LAYOUT is a file path or a skin file name; --skin DIR
// is the skin folder for includes and images, looked at before the embedded archive. A layout that
// cannot be built prints the builder's error message and location and exits with 1.
//
// The window is shown as on a desktop with a compositor (a layered window's shadow over transparency);
// --no-compositor paints it as without one. The rest stages a window the way its code would before it is
// shown:
//   --shared-font  registers a font in the shared table (the fonts a main window shares with its boxes);
//   --set          applies one attribute to the named control ("maintab:selectedid=2"); "@{id}" inside
//                  the value becomes the string table's text for id ("<u>@{protocol_accept_btn}</u>");
//   --insert       adds a control of a registered class ("CButtonUI") with an attribute list
//                  (name="value" pairs, one space apart) into the named container at INDEX; a negative
//                  INDEX counts from the end (-1: before the last child).
// Staging is applied in the order given, after the layout is built.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/main_loop.h"
#include "platform/system.h"
#include "platform/window_headless.h"
#include "skinui/base/attribute_values.h"
#include "skinui/builder/control_factory.h"
#include "skinui/builder/dialog_builder.h"
#include "skinui/builder/window_impl_base.h"
#include "skinui/core/container.h"
#include "skinui/resources/embedded_skin.h"
#include "skinui/resources/language_table.h"
#include "skinui/resources/resource_module.h"
#include "utility/text_codec.h"

namespace {

using namespace SkinUI;

constexpr unsigned kSkinArchiveId = 129;

class RenderWindow : public WindowImplBase {
public:
    explicit RenderWindow(std::wstring layout) : layout_(std::move(layout)) {}

protected:
    std::wstring_view GetWindowClassName() const override { return L"SkinUIRender"; }
    std::wstring GetSkinFolder() override { return L""; }
    std::wstring GetSkinFile() override { return layout_; }

private:
    std::wstring layout_;
};

std::string narrow(const std::wstring& w) { return utility::wideToUtf8(w); }

void dump(CControlUI* control, int depth) {
    const SkinRect& r = control->GetPos();
    std::printf("%d\t%s\t%s\t%d\t%d,%d,%d,%d\n", depth, narrow(std::wstring(control->GetClass())).c_str(),
                narrow(control->GetName()).c_str(), control->IsVisible() ? 1 : 0, r.left, r.top, r.right, r.bottom);
    auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
    if (!container) return;
    for (int i = 0; i < container->GetCount(); ++i) dump(container->GetItemAt(i), depth + 1);
}

int usage() {
    std::fprintf(stderr,
                 "usage: skinui-render LAYOUT [--skin DIR] [--lang CODE] [--size WxH] [--no-compositor]\n"
                 "                    [--shared-font ID:FACE:SIZE[:bold]]... [--set NAME:ATTRIBUTE=VALUE]...\n"
                 "                    [--insert PARENT:INDEX:CLASS:ATTRIBUTES]... [--dump] [--png FILE]\n");
    return 2;
}

// `text` cut at its first `count` colons; the last piece keeps any further colons.
std::vector<std::wstring> splitColons(const std::wstring& text, size_t count) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    while (pieces.size() < count) {
        size_t colon = text.find(L':', start);
        if (colon == std::wstring::npos) break;
        pieces.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Every "@{id}" replaced by the string table's text for id (left as written when the table has none).
std::wstring withTableTexts(std::wstring value) {
    for (size_t at = value.find(L"@{"); at != std::wstring::npos; at = value.find(L"@{", at)) {
        size_t end = value.find(L'}', at);
        if (end == std::wstring::npos) break;
        std::optional<std::wstring> text = GetLanguageString(value.substr(at + 2, end - at - 2));
        if (!text) {
            at = end;
            continue;
        }
        value.replace(at, end + 1 - at, *text);
        at += text->size();
    }
    return value;
}

struct Staging {
    enum class Kind { Set, Insert } kind;
    std::wstring spec;
};

bool stage(CPaintManagerUI& manager, const Staging& step) {
    if (step.kind == Staging::Kind::Set) {
        std::vector<std::wstring> pieces = splitColons(step.spec, 1);
        size_t equals = pieces.size() == 2 ? pieces[1].find(L'=') : std::wstring::npos;
        CControlUI* control = pieces.size() == 2 ? manager.FindControl(pieces[0]) : nullptr;
        if (!control || equals == std::wstring::npos) return false;
        control->SetAttribute(pieces[1].substr(0, equals), withTableTexts(pieces[1].substr(equals + 1)));
        return true;
    }
    std::vector<std::wstring> pieces = splitColons(step.spec, 3);
    if (pieces.size() != 4) return false;
    CControlUI* parent = manager.FindControl(pieces[0]);
    auto* container = parent ? static_cast<IContainerUI*>(parent->GetInterface(L"IContainer")) : nullptr;
    CControlUI* control = container ? CControlFactory::Instance().Create(pieces[2]) : nullptr;
    if (!control) return false;
    int index = ParseInteger(pieces[1]);
    if (index < 0) index = std::max(container->GetCount() + index, 0);
    control->ApplyAttributeList(withTableTexts(pieces[3]));
    if (!container->AddAt(control, std::min(index, container->GetCount()))) {
        delete control;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string layoutArg, skinDir, lang = "en_US", png;
    int width = 0, height = 0;
    bool doDump = false, compositor = true;
    std::vector<Staging> staging;
    struct SharedFont {
        int id;
        std::wstring face;
        int size;
        bool bold;
    };
    std::vector<SharedFont> sharedFonts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--skin" && hasValue) {
            skinDir = argv[++i];
        } else if (a == "--lang" && hasValue) {
            lang = argv[++i];
        } else if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return usage();
        } else if (a == "--png" && hasValue) {
            png = argv[++i];
        } else if (a == "--no-compositor") {
            compositor = false;
        } else if ((a == "--set" || a == "--insert") && hasValue) {
            staging.push_back(
                {a == "--set" ? Staging::Kind::Set : Staging::Kind::Insert, utility::utf8ToWide(argv[++i])});
        } else if (a == "--shared-font" && hasValue) {
            std::vector<std::wstring> pieces = splitColons(utility::utf8ToWide(argv[++i]), 3);
            if (pieces.size() < 3) return usage();
            int id = ParseInteger(pieces[0]), size = ParseInteger(pieces[2]);
            if (id < 0 || size <= 0 || pieces[1].empty()) return usage();
            sharedFonts.push_back({id, pieces[1], size, pieces.size() == 4 && pieces[3] == L"bold"});
        } else if (a == "--dump") {
            doDump = true;
        } else if (!a.empty() && a[0] != '-' && layoutArg.empty()) {
            layoutArg = a;
        } else {
            return usage();
        }
    }
    if (layoutArg.empty()) return usage();

    platform::initWindowing(true);
    static CResourceModule module(utility::utf8ToWide(platform::executablePath()));
    module.AddResource(L"ZIPRES", ResourceIdName(kSkinArchiveId), EmbeddedSkinArchive());
    CPaintManagerUI::SetInstance(&module);
    CPaintManagerUI::SetCurrentLanguage(utility::utf8ToWide(lang), L"en_US");
    if (!skinDir.empty()) {
        std::error_code ec;
        CPaintManagerUI::SetResourcePath(utility::utf8ToWide(std::filesystem::absolute(skinDir, ec).string()));
    }
    CPaintManagerUI::LoadSkinArchive(kSkinArchiveId, L"multi_language.tsv");

    // A file on disk is read by its absolute path; anything else is a skin file name.
    std::wstring layout = utility::utf8ToWide(layoutArg);
    std::error_code ec;
    if (std::filesystem::is_regular_file(layoutArg, ec)) {
        layout = utility::utf8ToWide(std::filesystem::absolute(layoutArg, ec).string());
    }

    // Built once on its own first: a window would end the process on a broken layout with a message box.
    {
        CDialogBuilder check;
        CControlUI* root = check.Create(layout);
        if (!root) {
            const CMarkupDocument& markup = check.GetMarkup();
            std::fprintf(stderr, "skinui-render: cannot build %s\nerror: %s\nlocation: %s\n", layoutArg.c_str(),
                         markup.GetLastErrorMessage().empty() ? "the layout makes no control"
                                                              : narrow(markup.GetLastErrorMessage()).c_str(),
                         narrow(markup.GetLastErrorLocation()).c_str());
            return 1;
        }
        delete root;
    }

    RenderWindow window(layout);
    if (!window.Create(nullptr, L"skinui-render", wndstyle::kPopup, 0)) {
        std::fprintf(stderr, "skinui-render: no window\n");
        return 1;
    }
    if (width > 0) window.ResizeClient(width, height);
    auto& headless = *static_cast<platform::HeadlessWindow*>(window.GetHWND());
    headless.setComposited(compositor);
    CPaintManagerUI& manager = window.GetPaintManager();
    for (const SharedFont& font : sharedFonts)
        manager.AddFont(font.id, font.face, font.size, font.bold, false, false, true);
    for (const Staging& step : staging) {
        if (!stage(manager, step)) {
            std::fprintf(stderr, "skinui-render: cannot apply %s %s\n",
                         step.kind == Staging::Kind::Set ? "--set" : "--insert", narrow(step.spec).c_str());
            return 1;
        }
    }
    window.ShowWindow(true, false);
    for (int i = 0; i < 20; ++i) {
        platform::MainLoop::drain();
        headless.pump();
        if (!headless.paintNow() && !headless.hasQueuedInput()) break;
    }

    if (doDump && manager.GetRoot()) dump(manager.GetRoot(), 0);
    if (!png.empty() && !headless.writePng(png)) {
        std::fprintf(stderr, "skinui-render: cannot write %s\n", png.c_str());
        return 1;
    }
    return 0;
}
