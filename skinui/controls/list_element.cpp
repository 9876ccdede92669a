/*
 * Implements list items that are drawn from settings shared through the owner list. TListInfoUI
 * holds those settings, set through the item* attributes. CListLabelElementUI reads them through
 * owner_ for its size, text colour, background, status images, text and separator lines. Without
 * an owner, size, colour, background and text fall back to the plain label, and status images are
 * skipped. Mouse events track hot and pressed state, and a release inside the item after a press
 * activates it, which asks the owner to select the item's index.
 */
#include "skinui/controls/list_element.h"

#include <algorithm>

#include "skinui/core/paint_manager.h"
#include "skinui/render/render_color.h"
#include "skinui/render/render_html.h"
#include "skinui/render/render_text.h"

namespace SkinUI {

// ---- TListInfoUI ----

TListInfoUI::TListInfoUI() : textStyle(TextStyle::VCenter | TextStyle::SingleLine) {}

namespace {

// Negative heights and line sizes clamp to 0; an item height of 0 lets items size from the font.
// Image attributes keep only the description string, which is parsed again at each paint.
const TAttributeHandler<TListInfoUI> kListInfoAttributes[] = {
    {L"itemheight", [](TListInfoUI& i, const std::wstring& v) { i.height = std::max(0, ParseInteger(v)); }},
    {L"itemfont", [](TListInfoUI& i, const std::wstring& v) { i.font = ParseInteger(v); }},
    {L"itemalign", [](TListInfoUI& i, const std::wstring& v) { i.textStyle = WithHorizontalAlign(i.textStyle, v); }},
    {L"itemtextpadding", [](TListInfoUI& i, const std::wstring& v) { i.textPadding = ParseRect(v); }},
    {L"itemtextcolor", SetColorAttribute<&TListInfoUI::textColor>},
    {L"itembkcolor", SetColorAttribute<&TListInfoUI::bkColor>},
    {L"itembkimage", [](TListInfoUI& i, const std::wstring& v) { i.bkImage = v; }},
    {L"itemaltbk", SetBoolAttribute<&TListInfoUI::alternateBk>},
    {L"itemselectedtextcolor", SetColorAttribute<&TListInfoUI::selectedTextColor>},
    {L"itemselectedbkcolor", SetColorAttribute<&TListInfoUI::selectedBkColor>},
    {L"itemselectedimage", [](TListInfoUI& i, const std::wstring& v) { i.selectedImage = v; }},
    {L"itemhottextcolor", SetColorAttribute<&TListInfoUI::hotTextColor>},
    {L"itemhotbkcolor", SetColorAttribute<&TListInfoUI::hotBkColor>},
    {L"itemhotimage", [](TListInfoUI& i, const std::wstring& v) { i.hotImage = v; }},
    {L"itemdisabledtextcolor", SetColorAttribute<&TListInfoUI::disabledTextColor>},
    {L"itemdisabledbkcolor", SetColorAttribute<&TListInfoUI::disabledBkColor>},
    {L"itemdisabledimage", [](TListInfoUI& i, const std::wstring& v) { i.disabledImage = v; }},
    {L"itemvlinesize", [](TListInfoUI& i, const std::wstring& v) { i.vLineSize = std::max(0, ParseInteger(v)); }},
    {L"itemvlinecolor", SetColorAttribute<&TListInfoUI::vLineColor>},
    {L"itemhlinesize", [](TListInfoUI& i, const std::wstring& v) { i.hLineSize = std::max(0, ParseInteger(v)); }},
    {L"itemhlinecolor", SetColorAttribute<&TListInfoUI::hLineColor>},
    {L"itemshowhtml", SetBoolAttribute<&TListInfoUI::showHtml>},
};

}  // namespace

bool TListInfoUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Gives false for names not in the table, so the caller can try its own attributes.
    return ApplyAttribute(kListInfoAttributes, *this, name, value);
}

// ---- CListLabelElementUI ----

CListLabelElementUI::CListLabelElementUI() = default;

void* CListLabelElementUI::GetInterface(std::wstring_view name) {
    if (name == L"ListItem" || name == L"ListLabelElement") return this;
    return CLabelUI::GetInterface(name);
}

// Selection happens only after the base activation succeeds. Without an owner the result is false;
// otherwise it is the owner's SelectItem result.
bool CListLabelElementUI::Activate() {
    if (!CLabelUI::Activate()) return false;
    return owner_ && owner_->SelectItem(index_, true);
}

// Gives true only when the state changes; selecting an item that is already selected neither
// repaints nor reports a change.
bool CListLabelElementUI::Select(bool selected) {
    if (selected_ == selected) return false;
    selected_ = selected;
    Invalidate();
    return true;
}

void CListLabelElementUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    // Clearing hot and pressed means a release that arrives after disabling cannot activate the
    // item, and no hot colours remain.
    if (!enabled) hot_ = pressed_ = false;
}

// The width comes only from a fixed width and is 0 otherwise. The height comes from a fixed
// height, then the list's item height, then the font height plus the item padding plus 8; for
// example, font 16 with padding 3+3 gives 30.
SkinSize CListLabelElementUI::EstimateSize(SkinSize available) {
    if (!owner_) return CLabelUI::EstimateSize(available);
    const TListInfoUI& info = owner_->GetListInfo();
    SkinSize wanted{GetFixedWidth(), GetFixedHeight()};
    if (wanted.cy == 0) wanted.cy = info.height;
    if (wanted.cy == 0) {
        wanted.cy = info.textPadding.top + GetFontHeight(GetManager(), info.font) + info.textPadding.bottom + 8;
    }
    return wanted;
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
    // When the item ignores the mouse, mouse events go straight to the label.
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                hot_ = true;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (hot_) {
                hot_ = false;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONDOWN:
        // A double click counts as a press, so the release that follows still activates.
        case UIEVENT_DBLCLICK: pressed_ = IsEnabled(); return;
        case UIEVENT_BUTTONUP: {
            bool click = pressed_ && IsEnabled() && RectContainsPoint(rcItem_, event.ptMouse);
            pressed_ = false;
            // Last: choosing may close the list this item is shown in.
            if (click) Activate();
            return;
        }
        // Moves are consumed here; hot state changes only on enter and leave.
        case UIEVENT_MOUSEMOVE: return;
        default: break;
    }
    CLabelUI::DoEvent(event);
}

uint32_t CListLabelElementUI::CurrentTextColor() const {
    if (!owner_) return CLabelUI::CurrentTextColor();
    const TListInfoUI& info = owner_->GetListInfo();
    // The item's own colour comes before the list's. Disabled replaces it outright, while selected
    // and hot override it only when the list sets them. For example, a selected item with its own
    // red text and a list selected colour of blue draws blue.
    uint32_t color = textColor_ ? textColor_ : info.textColor;
    if (!IsEnabled()) {
        color = disabledTextColor_ ? disabledTextColor_ : info.disabledTextColor;
        if (color == 0 && GetManager()) color = GetManager()->GetDefaultDisabledColor();
    } else if (selected_ && info.selectedTextColor) {
        color = info.selectedTextColor;
    } else if (hot_ && info.hotTextColor) {
        color = info.hotTextColor;
    }
    if (color == 0) color = GetManager() ? GetManager()->GetDefaultFontColor() : 0xFF000000;
    return color;
}

void CListLabelElementUI::PaintBkColor(cairo_t* cr) {
    if (!owner_) {
        CLabelUI::PaintBkColor(cr);
        return;
    }
    const TListInfoUI& info = owner_->GetListInfo();
    uint32_t color = 0;
    if (!IsEnabled())
        color = info.disabledBkColor;
    else if (selected_)
        color = info.selectedBkColor;
    else if (hot_)
        color = info.hotBkColor;
    // With alternate backgrounds, odd-indexed rows (1, 3, 5...) skip the list's bkColor. Unless a
    // state colour applies, those rows show the label's own background.
    if (color == 0 && !(info.alternateBk && index_ % 2 == 1)) color = info.bkColor;
    if (color == 0) {
        CLabelUI::PaintBkColor(cr);
        return;
    }
    DrawColor(cr, rcPaint_, color);
}

void CListLabelElementUI::PaintStatusImage(cairo_t* cr) {
    if (!owner_) return;
    const TListInfoUI& info = owner_->GetListInfo();
    // Fresh draw infos: an item may be painted by more than one window, and each has its own image table.
    auto draw = [&](const std::wstring& description) {
        if (description.empty()) return false;
        TDrawInfo image(description);
        return DrawImage(cr, image);
    };
    // A state whose image is empty or fails to draw falls through to the next state. The
    // background image is the last resort.
    if (!IsEnabled() && draw(info.disabledImage)) return;
    if (selected_ && draw(info.selectedImage)) return;
    if (hot_ && draw(info.hotImage)) return;
    draw(info.bkImage);
}

void CListLabelElementUI::PaintText(cairo_t* cr) {
    if (!owner_) {
        CLabelUI::PaintText(cr);
        return;
    }
    std::wstring text = GetText();
    if (text.empty()) return;
    const TListInfoUI& info = owner_->GetListInfo();
    // Text uses the list's padding and alignment, not the label's. The item's own font wins when
    // it is 0 or more, and tags are shown if either the list or the item asks for them.
    SkinRect rc = DeflateRect(rcItem_, info.textPadding);
    if (IsEmptyRect(rc)) return;
    int font = font_ >= 0 ? font_ : info.font;
    const unsigned style = info.textStyle | UiReadingStyle();
    if (info.showHtml || showHtml_) {
        THtmlTextOptions options;
        if (GetManager()) options.images = &GetManager()->GetImageTable();
        DrawHtmlText(cr, GetManager(), rc, text, CurrentTextColor(), font, style, options);
    } else {
        DrawText(cr, GetManager(), rc, text, CurrentTextColor(), font, style);
    }
}

void CListLabelElementUI::PaintBorder(cairo_t* cr) {
    CLabelUI::PaintBorder(cr);
    if (!owner_) return;
    const TListInfoUI& info = owner_->GetListInfo();
    // The horizontal line sits on the bottom edge and the vertical line on the right edge. Each is
    // hLineSize or vLineSize thick and clipped to the paint rectangle.
    if (info.hLineSize > 0) {
        SkinRect line{rcItem_.left, rcItem_.bottom - info.hLineSize, rcItem_.right, rcItem_.bottom};
        DrawColor(cr, IntersectRect(line, rcPaint_), info.hLineColor);
    }
    if (info.vLineSize > 0) {
        SkinRect line{rcItem_.right - info.vLineSize, rcItem_.top, rcItem_.right, rcItem_.bottom};
        DrawColor(cr, IntersectRect(line, rcPaint_), info.vLineColor);
    }
}

}  // namespace SkinUI
