/*
 * Implements the label and CTextUI. The attribute tables set the text style, font, colours,
 * padding and effects; most setters only repaint, but padding asks for a new layout. EstimateSize
 * fills any dimension the base estimate leaves at zero by measuring the text on a scratch cairo
 * context. Painting shrinks the item rectangle by the text padding, then draws effect text, tagged
 * text or plain text, checked in that order. CTextUI always draws tagged text and keeps the link
 * rectangles from each paint, so a button release over a link sends a "link" notification and the
 * cursor becomes a hand over one.
 */
#include "skinui/controls/label.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "skinui/core/mirroring.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/render_html.h"
#include "skinui/render/render_text.h"

namespace SkinUI {

namespace {

// Wide enough for any single line a label shows; formatted text is laid out inside a width.
constexpr int kUnboundedTextWidth = 1 << 20;

// Gives 0 when wcstod reads nothing (end stays at the start) or when the result is infinite or
// NaN. Characters after a number are ignored, so "2.5px" gives 2.5.
double parseReal(const std::wstring& value) {
    wchar_t* end = nullptr;
    double number = std::wcstod(value.c_str(), &end);
    return end == value.c_str() || !std::isfinite(number) ? 0 : number;
}

// Works like WithHorizontalAlign but on the vertical bits. "top" only clears VCenter and Bottom,
// and a later match wins, so "top bottom" aligns to the bottom.
unsigned withVerticalAlign(unsigned style, std::wstring_view words) {
    using namespace TextStyle;
    if (words.find(L"top") != std::wstring_view::npos) style &= ~(VCenter | Bottom);
    if (words.find(L"vcenter") != std::wstring_view::npos) style = (style & ~Bottom) | VCenter;
    if (words.find(L"bottom") != std::wstring_view::npos) style = (style & ~VCenter) | Bottom;
    return style;
}

}  // namespace

// Left alignment is simply the absence of Center and Right, so "left" only clears bits. Words
// naming none of the three return `style` unchanged.
unsigned WithHorizontalAlign(unsigned style, std::wstring_view words) {
    using namespace TextStyle;
    if (words.find(L"left") != std::wstring_view::npos) style &= ~(Center | Right);
    if (words.find(L"center") != std::wstring_view::npos) style = (style & ~Right) | Center;
    if (words.find(L"right") != std::wstring_view::npos) style = (style & ~Center) | Right;
    return style;
}

// A new label starts vertically centred on a single line.
CLabelUI::CLabelUI() : textStyle_(TextStyle::VCenter | TextStyle::SingleLine) {}

void* CLabelUI::GetInterface(std::wstring_view name) {
    if (name == L"Label") return this;
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(unsigned style) {
    textStyle_ = style;
    Invalidate();
}

void CLabelUI::SetFont(int font) {
    font_ = font;
    Invalidate();
}

void CLabelUI::SetTextColor(uint32_t color) {
    textColor_ = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(uint32_t color) {
    disabledTextColor_ = color;
    Invalidate();
}

// Padding changes the room the text needs, so this asks for a new layout instead of only a
// repaint.
void CLabelUI::SetTextPadding(SkinRect padding) {
    textPadding_ = padding;
    NeedUpdate();
}

void CLabelUI::SetShowHtml(bool show) {
    // Skips the repaint when the mode is unchanged.
    if (showHtml_ == show) return;
    showHtml_ = show;
    Invalidate();
}

// When both fixed dimensions are set they win outright. Otherwise the base estimate supplies any
// fixed size, and only a zero dimension is derived from the text.
SkinSize CLabelUI::EstimateSize(SkinSize available) {
    if (GetFixedWidth() > 0 && GetFixedHeight() > 0) return {GetFixedWidth(), GetFixedHeight()};
    SkinSize wanted = CControlUI::EstimateSize(available);
    const int padX = textPadding_.left + textPadding_.right;
    const int padY = textPadding_.top + textPadding_.bottom;
    std::wstring text = GetText();
    if (!IsMultiLine()) {
        // One line's height is the font height plus the vertical padding plus 8 pixels. For
        // example, a 14-pixel font with padding 2 and 2 gives 26.
        if (wanted.cy == 0) wanted.cy = padY + GetFontHeight(GetManager(), font_) + 8;
        // Without text the label stays flexible rather than shrinking to its padding.
        if (wanted.cx == 0 && !text.empty()) {
            // minwidthex and maxwidthex then clamp the width. The maximum is applied last, so it
            // wins if it is smaller than the minimum.
            wanted.cx = MeasureLabelText(text, 0).cx + padX;
            if (minWidthEx_ > 0) wanted.cx = std::max(wanted.cx, minWidthEx_);
            if (maxWidthEx_ > 0) wanted.cx = std::min(wanted.cx, maxWidthEx_);
        }
    } else if (wanted.cy == 0 && !text.empty()) {
        // Wrapped at the width the label will get: a fixed width wider than its room is cut to the room.
        int width = wanted.cx > 0 ? wanted.cx : available.cx;
        if (available.cx > 0) width = std::min(width, available.cx);
        // Padding is removed before wrapping. For example, room 200, fixed width 300 and padding
        // 10+10 wrap at 180. A width of zero or less leaves the height to the base estimate.
        width -= padX;
        if (width > 0) wanted.cy = MeasureLabelText(text, width).cy + padY;
    }
    return wanted;
}

// The draw calls get CalcRect on a 1x1 surface, and the rectangle they leave behind gives the
// returned width and height.
SkinSize CLabelUI::MeasureLabelText(const std::wstring& text, int width) const {
    // Measuring needs a context, not a surface of the window's size.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    // Single-line text is measured without a width limit so that ellipsis does not shorten it.
    unsigned style = textStyle_ | UiReadingStyle() | TextStyle::CalcRect;
    if (!IsMultiLine()) style &= ~TextStyle::EndEllipsis;
    // A single line starts with zero width. Multi-line text starts with the wrapping width.
    SkinRect rect{0, 0, IsMultiLine() ? width : 0, 0};
    if (showHtml_) {
        THtmlTextOptions options;
        if (GetManager()) options.images = &GetManager()->GetImageTable();
        // Tagged single-line text gets a very wide box instead of a zero width.
        if (!IsMultiLine()) rect.right = kUnboundedTextWidth;
        DrawHtmlText(cr, GetManager(), rect, text, 0, font_, style, options);
    } else {
        DrawText(cr, GetManager(), rect, text, 0, font_, style);
    }
    // The context is destroyed before the surface it draws on.
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return {RectWidth(rect), RectHeight(rect)};
}

// align and valign change only their own bits of textStyle_ and then repaint. multiline=true
// clears single-line and adds WordBreak; false sets single-line again and leaves WordBreak as it
// was.
const TAttributeHandler<CLabelUI> CLabelUI::kAttributes[] = {
    {L"align",
     [](CLabelUI& l, const std::wstring& v) {
         l.textStyle_ = WithHorizontalAlign(l.textStyle_, v);
         l.Invalidate();
     }},
    {L"valign",
     [](CLabelUI& l, const std::wstring& v) {
         l.textStyle_ = withVerticalAlign(l.textStyle_, v);
         l.Invalidate();
     }},
    {L"endellipsis",
     [](CLabelUI& l, const std::wstring& v) {
         l.SetTextStyle(ParseBool(v) ? l.textStyle_ | TextStyle::EndEllipsis : l.textStyle_ & ~TextStyle::EndEllipsis);
     }},
    {L"multiline",
     [](CLabelUI& l, const std::wstring& v) {
         l.SetTextStyle(ParseBool(v) ? (l.textStyle_ & ~TextStyle::SingleLine) | TextStyle::WordBreak
                                     : l.textStyle_ | TextStyle::SingleLine);
     }},
    {L"font", [](CLabelUI& l, const std::wstring& v) { l.SetFont(ParseInteger(v)); }},
    {L"textcolor", [](CLabelUI& l, const std::wstring& v) { l.SetTextColor(ParseColor(v)); }},
    {L"disabledtextcolor", [](CLabelUI& l, const std::wstring& v) { l.SetDisabledTextColor(ParseColor(v)); }},
    {L"textpadding", [](CLabelUI& l, const std::wstring& v) { l.SetTextPadding(ParseRect(v)); }},
    {L"showhtml", [](CLabelUI& l, const std::wstring& v) { l.SetShowHtml(ParseBool(v)); }},
};

// These handlers only store values, and SetAttribute repaints once after any of them matches.
// Negative width limits clamp to 0, which means no limit.
const TAttributeHandler<CLabelUI> CLabelUI::kEffectAttributes[] = {
    {L"enabledeffect", SetBoolAttribute<&CLabelUI::effectEnabled_>},
    {L"enabledluminous", [](CLabelUI& l, const std::wstring& v) { l.effect_.luminous = ParseBool(v); }},
    {L"enabledstroke", [](CLabelUI& l, const std::wstring& v) { l.effect_.stroke = ParseBool(v); }},
    {L"enabledshadow", [](CLabelUI& l, const std::wstring& v) { l.effect_.shadow = ParseBool(v); }},
    {L"luminousfuzzy", [](CLabelUI& l, const std::wstring& v) { l.effect_.luminousFuzzy = parseReal(v); }},
    {L"gradientangle", [](CLabelUI& l, const std::wstring& v) { l.effect_.gradientAngle = ParseInteger(v); }},
    {L"gradientlength", [](CLabelUI& l, const std::wstring& v) { l.effect_.gradientLength = ParseInteger(v); }},
    {L"shadowoffset", [](CLabelUI& l, const std::wstring& v) { l.effect_.shadowOffset = ParseSize(v); }},
    {L"textcolor1", [](CLabelUI& l, const std::wstring& v) { l.effect_.textColor1 = ParseColor(v); }},
    {L"textshadowcolora", [](CLabelUI& l, const std::wstring& v) { l.effect_.shadowColorA = ParseColor(v); }},
    {L"textshadowcolorb", [](CLabelUI& l, const std::wstring& v) { l.effect_.shadowColorB = ParseColor(v); }},
    {L"strokecolor", [](CLabelUI& l, const std::wstring& v) { l.effect_.strokeColor = ParseColor(v); }},
    {L"minwidthex", [](CLabelUI& l, const std::wstring& v) { l.minWidthEx_ = std::max(0, ParseInteger(v)); }},
    {L"maxwidthex", [](CLabelUI& l, const std::wstring& v) { l.maxWidthEx_ = std::max(0, ParseInteger(v)); }},
};

// The label's tables are tried first and the control's attributes last, so a name here shadows the
// same name in CControlUI.
void CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (ApplyAttribute(kAttributes, *this, name, value)) return;
    if (ApplyAttribute(kEffectAttributes, *this, name, value)) {
        Invalidate();
        return;
    }
    CControlUI::SetAttribute(name, value);
}

uint32_t CLabelUI::CurrentTextColor() const {
    const CPaintManagerUI* manager = GetManager();
    // Without a window, fixed opaque colours stand in for the window's defaults.
    if (IsEnabled()) return textColor_ ? textColor_ : (manager ? manager->GetDefaultFontColor() : 0xFF000000);
    return disabledTextColor_ ? disabledTextColor_ : (manager ? manager->GetDefaultDisabledColor() : 0xFFA7A6AA);
}

// Effects take precedence over tags: with both enabled, the text goes through DrawEffectText.
// Empty text or a rectangle that padding has emptied draws nothing.
void CLabelUI::DrawLabelText(cairo_t* cr, const std::wstring& text, uint32_t color) {
    if (text.empty()) return;
    SkinRect rc = DeflateRect(rcItem_, PaddingAsPlaced(textPadding_));
    if (IsEmptyRect(rc)) return;
    const unsigned style = textStyle_ | UiReadingStyle();
    if (effectEnabled_) {
        DrawEffectText(cr, GetManager(), rc, text, color, font_, style, effect_);
    } else if (showHtml_) {
        THtmlTextOptions options;
        if (GetManager()) options.images = &GetManager()->GetImageTable();
        DrawHtmlText(cr, GetManager(), rc, text, color, font_, style, options);
    } else {
        DrawText(cr, GetManager(), rc, text, color, font_, style);
    }
}

void CLabelUI::PaintText(cairo_t* cr) { DrawLabelText(cr, GetText(), CurrentTextColor()); }

// ---- CTextUI ----

CTextUI::CTextUI() { showHtml_ = true; }

void* CTextUI::GetInterface(std::wstring_view name) {
    if (name == L"Text") return this;
    return CLabelUI::GetInterface(name);
}

// links_ is cleared first, so empty text or an empty rectangle leaves no stale links;
// GetControlFlags then stops asking for cursor events. DrawHtmlText refills links_ and receives
// the pointer position so a hovered link can be coloured.
void CTextUI::PaintText(cairo_t* cr) {
    links_.clear();
    std::wstring text = GetText();
    if (text.empty()) return;
    SkinRect rc = DeflateRect(rcItem_, PaddingAsPlaced(textPadding_));
    if (IsEmptyRect(rc)) return;
    THtmlTextOptions options;
    CPaintManagerUI* manager = GetManager();
    if (manager) {
        options.images = &manager->GetImageTable();
        platform::Point mouse = manager->GetMousePos();
        options.hasMouse = RectContainsPoint(rcItem_, mouse);
        options.mouseX = mouse.x;
        options.mouseY = mouse.y;
    }
    DrawHtmlText(cr, manager, rc, text, CurrentTextColor(), font_, textStyle_ | UiReadingStyle(), options, &links_);
}

// A release over a link sends the notification and returns without reaching the label; a release
// elsewhere falls through to CLabelUI.
void CTextUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONUP:
            for (const THtmlLink& link : links_) {
                if (RectContainsPoint(link.rect, event.ptMouse)) {
                    if (GetManager()) GetManager()->SendNotify(this, L"link", link.link);
                    return;
                }
            }
            break;
        // The cursor is always set here and this event is never passed on to the label.
        case UIEVENT_SETCURSOR: {
            bool overLink = std::any_of(links_.begin(), links_.end(), [&](const THtmlLink& link) {
                return RectContainsPoint(link.rect, event.ptMouse);
            });
            ShowCursor(overLink ? platform::Cursor::Hand : platform::Cursor::Arrow);
            return;
        }
        case UIEVENT_MOUSEMOVE:
        case UIEVENT_MOUSELEAVE:
            // Links change colour under the pointer.
            if (!links_.empty()) Invalidate();
            break;
        default: break;
    }
    CLabelUI::DoEvent(event);
}

}  // namespace SkinUI
