#pragma once
// Pango helpers shared by the text painters (render_text.cpp, render_html.cpp). Keeps Pango out of the
// public drawing headers.
#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "skinui/base/geometry.h"
#include "skinui/render/render_resources.h"

namespace SkinUI::render_font {

struct PangoObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, PangoObjectUnref>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// Font `index` of `manager`; the manager's default font for -1, an unknown index or a null manager
// (the built-in default then).
TFontInfo FontOf(const IRenderResources* manager, int index);

// The Pango family list for a layout's face name in a UI language (a Pango language tag, "zh-cn"). The
// Windows UI face the skins name becomes sans faces covering every script the installer ships, the CJK
// one matching the language; other names are kept.
std::string FamilyFor(const std::wstring& face, const std::string& language);

// A description of `font` with the family for the current UI language.
FontDescriptionPtr MakeFontDescription(const TFontInfo& font);

// A layout for `cr` in the UI language, with `font` (underline included) and `text`; `rtl` makes its
// paragraphs read right to left (see SetLayoutDirection).
LayoutPtr MakeLayout(cairo_t* cr, const TFontInfo& font, const std::wstring& text, bool rtl = false);
// `rtl`: paragraphs read right to left whatever their first letter; Pango does not mirror the alignment
// (VisualAlignment has done that). Otherwise each paragraph takes the direction of its first strong letter.
void SetLayoutDirection(PangoLayout* layout, bool rtl);
// Changes font and text of an existing layout.
void SetLayoutFont(PangoLayout* layout, const TFontInfo& font);
void SetLayoutText(PangoLayout* layout, const std::wstring& text);

// A text laid out for a rectangle with the label style flags (see DrawText): the layout, where its top-left
// corner goes, and the size it needs (the wrapped width when the style sets one).
struct PlacedText {
    LayoutPtr layout;
    std::wstring text;  // after "@" resolution
    double x = 0;
    double y = 0;
    SkinSize size{};
};
PlacedText PlaceText(cairo_t* cr, const IRenderResources* manager, const SkinRect& rect, const std::wstring& text,
                     int font, unsigned style);

// Creates the UI thread's font map now: Pango then reads the font configuration on a thread of its own,
// beside the rest of the start, instead of holding up the first layout with it. UI thread.
void StartFontSetUp();

// The UI language (CPaintManagerUI::GetCurrentLanguage) as Pango sees it; null when none is set.
PangoLanguage* UiLanguage();

}  // namespace SkinUI::render_font
