/*
 * Implements the progress bar. Every setter re-clamps the value and invalidates. FilledRect turns
 * the value into a rectangle given as offsets inside the control, and PaintStatusImage fills that
 * rectangle with the fore colour and then draws the fore image into it. The attribute table sends
 * each name to its setter, and any other name goes on to the label.
 */
#include "skinui/controls/progress.h"

#include <algorithm>

#include "skinui/core/mirroring.h"
#include "skinui/render/render_color.h"
#include "skinui/render/render_text.h"

namespace SkinUI {

CProgressUI::CProgressUI() {
    textStyle_ = TextStyle::Center | TextStyle::SingleLine;
    SetFixedHeight(12);
}

void* CProgressUI::GetInterface(std::wstring_view name) {
    if (name == L"Progress") return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value) {
    min_ = value;
    // Re-clamps the current value against the new bound: a value of 80 becomes 50 when the maximum
    // drops to 50.
    SetValue(value_);
    Invalidate();
}

void CProgressUI::SetMaxValue(int value) {
    max_ = value;
    SetValue(value_);
    Invalidate();
}

void CProgressUI::SetValue(int value) {
    // With the bounds crossed the minimum wins, and the bar stays empty.
    value_ = max_ > min_ ? std::clamp(value, min_, max_) : min_;
    Invalidate();
}

void CProgressUI::SetHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    Invalidate();
}

SkinRect CProgressUI::FilledRect() const {
    if (max_ <= min_ || value_ <= min_) return {};
    int width = RectWidth(rcItem_);
    int height = RectHeight(rcItem_);
    // With min 0, max 200 and value 50 the fraction is 0.25, so a 120-pixel bar fills 30 pixels:
    // {0,0,30,h}, or {90,0,120,h} when mirrored.
    double fraction = double(value_ - min_) / double(max_ - min_);
    if (horizontal_) {
        // A mirrored window fills its bars from the right, as its text reads.
        const int filled = int(width * fraction);
        return IsLayoutMirrored() ? SkinRect{width - filled, 0, width, height} : SkinRect{0, 0, filled, height};
    }
    // A vertical bar fills upwards from the bottom: height 12 at fraction 0.5 gives a top of 6.
    return {0, height - int(height * fraction), width, height};
}

const TAttributeHandler<CProgressUI> CProgressUI::kAttributes[] = {
    {L"foreimage", SetImageAttribute<&CProgressUI::foreImage_>},
    {L"forecolor",
     [](CProgressUI& p, const std::wstring& v) {
         p.foreColor_ = ParseColor(v);
         p.Invalidate();
     }},
    {L"hor", [](CProgressUI& p, const std::wstring& v) { p.SetHorizontal(ParseBool(v)); }},
    {L"min", [](CProgressUI& p, const std::wstring& v) { p.SetMinValue(ParseInteger(v)); }},
    {L"max", [](CProgressUI& p, const std::wstring& v) { p.SetMaxValue(ParseInteger(v)); }},
    {L"value", [](CProgressUI& p, const std::wstring& v) { p.SetValue(ParseInteger(v)); }},
};

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Text, font and the other label attributes reach the label this way.
    if (!ApplyAttribute(kAttributes, *this, name, value)) CLabelUI::SetAttribute(name, value);
}

void CProgressUI::PaintStatusImage(cairo_t* cr) {
    SkinRect filled = FilledRect();
    if (IsEmptyRect(filled)) return;
    if (foreColor_) {
        // FilledRect is relative to the control, so the colour fill moves it by the control's
        // origin and clips it to the paint area.
        SkinRect rc{rcItem_.left + filled.left, rcItem_.top + filled.top, rcItem_.left + filled.right,
                    rcItem_.top + filled.bottom};
        DrawColor(cr, IntersectRect(rc, rcPaint_), foreColor_);
    }
    // The image gets the untranslated offsets as its destination.
    DrawImage(cr, foreImage_, TImageDrawOptions().Dest(filled));
}

}  // namespace SkinUI
