#include "skinui/render/render_font.h"

#include <algorithm>

#include "platform/utf8.h"
#include "skinui/render/render_text.h"
#include "skinui/resources/skin_resources.h"

namespace SkinUI::render_font {

namespace {

constexpr int kDefaultPixelSize = 12;
constexpr int kMaxPixelSize = 1024;

// The skins name the Windows UI face; here it is a sans face with CJK coverage, chosen for the UI
// language so that shared Han characters take the local forms.
bool IsWindowsUiFace(const std::wstring& face) {
    return face == L"微软雅黑" || face == L"Microsoft YaHei" || face == L"Microsoft YaHei UI";
}

const char* CjkFamilyFor(const std::string& language) {
    if (language.rfind("ja", 0) == 0) return "Noto Sans CJK JP";
    if (language.rfind("ko", 0) == 0) return "Noto Sans CJK KR";
    if (language == "zh-tw" || language == "zh-hk" || language == "zh-mo") return "Noto Sans CJK TC";
    if (language.rfind("zh", 0) == 0) return "Noto Sans CJK SC";
    return nullptr;
}

}  // namespace

void StartFontSetUp() {
    pango_cairo_font_map_get_default();  // owned by Pango, one per thread
}

std::string FamilyFor(const std::wstring& face, const std::string& language) {
    if (face.empty()) return "Sans";
    if (!IsWindowsUiFace(face)) return platform::wideToUtf8(face);
    // Latin, Cyrillic, Greek and Vietnamese from Noto Sans; scripts it lacks (Thai, Arabic, Hangul ...)
    // fall back by language through fontconfig; the CJK face covers Han and kana.
    if (const char* cjk = CjkFamilyFor(language)) return std::string(cjk) + ",Noto Sans,sans-serif";
    return "Noto Sans,Noto Sans CJK SC,sans-serif";
}

TFontInfo FontOf(const IRenderResources* manager, int index) {
    if (!manager) return TFontInfo{};
    if (index >= 0) {
        if (const TFontInfo* font = manager->GetFont(index)) return *font;
    }
    return manager->GetDefaultFontInfo();
}

FontDescriptionPtr MakeFontDescription(const TFontInfo& font) {
    FontDescriptionPtr d(pango_font_description_new());
    std::string family = FamilyFor(font.face, TextLanguageOf(SkinResources::GetCurrentLanguage()));
    pango_font_description_set_family(d.get(), family.c_str());
    // A size of 0 or less cannot be drawn; the skins mean the default then. Giant sizes from markup are
    // limited, as glyphs that large only cost time and memory.
    int size = font.size > 0 ? std::min(font.size, kMaxPixelSize) : kDefaultPixelSize;
    pango_font_description_set_absolute_size(d.get(), double(size) * PANGO_SCALE);
    pango_font_description_set_weight(d.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

PangoLanguage* UiLanguage() {
    std::string tag = TextLanguageOf(SkinResources::GetCurrentLanguage());
    return tag.empty() ? nullptr : pango_language_from_string(tag.c_str());
}

void SetLayoutFont(PangoLayout* layout, const TFontInfo& font) {
    FontDescriptionPtr d = MakeFontDescription(font);
    pango_layout_set_font_description(layout, d.get());
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
}

void SetLayoutText(PangoLayout* layout, const std::wstring& text) {
    std::string utf8 = platform::wideToUtf8(text);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
}

void SetLayoutDirection(PangoLayout* layout, bool rtl) {
    PangoContext* context = pango_layout_get_context(layout);
    pango_context_set_base_dir(context, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    pango_layout_set_auto_dir(layout, !rtl);
    pango_layout_context_changed(layout);
}

LayoutPtr MakeLayout(cairo_t* cr, const TFontInfo& font, const std::wstring& text, bool rtl) {
    LayoutPtr layout(pango_cairo_create_layout(cr));
    if (PangoLanguage* language = UiLanguage()) {
        pango_context_set_language(pango_layout_get_context(layout.get()), language);
        pango_layout_context_changed(layout.get());
    }
    if (rtl) SetLayoutDirection(layout.get(), true);
    SetLayoutFont(layout.get(), font);
    SetLayoutText(layout.get(), text);
    return layout;
}

}  // namespace SkinUI::render_font
