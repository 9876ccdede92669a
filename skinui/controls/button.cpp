/*
 * Implements the push button, the option and the check box. CButtonUI keeps its hot, pushed and
 * captured bits in state_. DoEvent updates these bits from mouse, keyboard and timer events, and
 * the paint overrides read them to pick colours and images. When a state has nothing of its own,
 * they fall back to the label's look. COptionUI adds a selected flag and membership in a named
 * group held by the paint manager: it joins when given a manager with init, and leaves on
 * destruction, on a change of manager or on a change of group. Selecting one member clears the
 * others silently.
 */
#include "skinui/controls/button.h"

#include <algorithm>

#include "skinui/core/paint_manager.h"
#include "skinui/render/render_color.h"
#include "skinui/render/render_text.h"

namespace SkinUI {

// ---- CButtonUI ----

// Buttons take the keyboard as links and check boxes of a desktop do: Tab reaches them, Space and Return
// press them. A layout can still say keyboard="false".
CButtonUI::CButtonUI() {
    textStyle_ = TextStyle::Center | TextStyle::VCenter | TextStyle::SingleLine;
    SetKeyboardEnabled(true);
}

int CButtonUI::GetFocusRingRadius() const {
    // The normal image decides the ring's shape; a button drawn only from the standard strip uses
    // that instead, and one with neither gets the label's ring.
    const TDrawInfo& picture = normalImage_.IsEmpty() ? standardImage_ : normalImage_;
    if (picture.IsEmpty()) return CLabelUI::GetFocusRingRadius();
    // The left corner of the picture, clamped to half the height: corner 40 on a 30-pixel-high
    // button gives 15, a full pill; a negative corner gives 0.
    const int corner = ParseImageDescription(picture.description).corner.left;
    return std::clamp(corner, 0, RectHeight(rcItem_) / 2);
}

void* CButtonUI::GetInterface(std::wstring_view name) {
    if (name == L"Button") return this;
    return CLabelUI::GetInterface(name);
}

unsigned CButtonUI::GetControlFlags() const {
    // The cursor flag is asked for only while enabled, and the tab stop only while the keyboard is
    // enabled.
    return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
    // The label's Activate decides whether the button may act now; when it refuses, no "click"
    // goes out.
    if (!CLabelUI::Activate()) return false;
    if (GetManager()) GetManager()->SendNotify(this, L"click");
    return true;
}

void CButtonUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    // Dropping every bit also drops Captured, so a press in progress cannot finish as a click
    // after the button is enabled again.
    if (!enabled) state_ = 0;
}

void CButtonUI::startFade() {
    // Does nothing without a fade. Each 30 ms tick moves the opacity by fadeDelta_ until it
    // reaches 0 or 255: fadedelta 51 takes 5 ticks, about 150 ms.
    if (fadeDelta_ > 0 && GetManager()) GetManager()->SetTimer(this, kFadeTimerId, 30);
}

void CButtonUI::DoEvent(TEventUI& event) {
    using namespace ButtonState;
    // With the mouse disabled, mouse events go straight to the label, so the hot and pushed looks
    // never change.
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        CLabelUI::DoEvent(event);
        return;
    }
    bool inside = RectContainsPoint(rcItem_, event.ptMouse);
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            CLabelUI::DoEvent(event);
            // Repaints so the focused image and focused text colour appear or go away.
            Invalidate();
            return;
        case UIEVENT_SETCURSOR:
            // A hand only when the layout asked for one and the button is enabled.
            ShowCursor(showCursor_ && IsEnabled() ? platform::Cursor::Hand : platform::Cursor::Arrow);
            return;
        case UIEVENT_KEYDOWN:
            // Space and Return press at once, without the pushed look; other keys go on to the
            // label.
            if (IsKeyboardEnabled() && IsEnabled() &&
                (event.key == platform::Key::Space || event.key == platform::Key::Return)) {
                Activate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (inside && IsEnabled()) {
                // Captured marks that the press began here, so only then does a release count;
                // Pushed is only the look.
                state_ |= Pushed | Captured;
                Invalidate();
                if (event.Type == UIEVENT_DBLCLICK && GetManager()) {
                    // A double click also sends this notification, besides starting a press like a
                    // single one.
                    GetManager()->SendNotify(this, L"doubblebuttonclick");
                }
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if (state_ & Captured) {
                // While captured, the pushed look follows the pointer: dragging out and back in
                // toggles it without a click.
                unsigned pushed = inside ? Pushed : 0;
                if ((state_ & Pushed) != pushed) {
                    state_ = (state_ & ~Pushed) | pushed;
                    Invalidate();
                }
            }
            return;
        case UIEVENT_BUTTONUP:
            if (state_ & Captured) {
                // The release always ends the capture, but it clicks only inside and while still
                // enabled.
                state_ &= ~(Pushed | Captured);
                Invalidate();
                if (inside && IsEnabled()) Activate();
            }
            return;
        case UIEVENT_MOUSEENTER:
            // An enabled button turns hot only on entry; the fade then runs from the current
            // opacity.
            if (IsEnabled() && inside) {
                state_ |= Hot;
                startFade();
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (state_ & Hot) {
                state_ &= ~Hot;
                startFade();
                Invalidate();
            }
            return;
        case UIEVENT_RBUTTONDOWN:
            if (IsEnabled() && GetManager()) GetManager()->SendNotify(this, L"rightbuttondown");
            return;
        case UIEVENT_TIMER:
            if (uint32_t(event.wParam) == kFadeTimerId) {
                // Hot lowers the normal image's opacity and not hot raises it. With fadeDelta_ 100
                // from 255 it goes 155, 55, 0, and then the timer stops.
                fadeOpacity_ =
                    (state_ & Hot) ? std::max(0, fadeOpacity_ - fadeDelta_) : std::min(255, fadeOpacity_ + fadeDelta_);
                if ((fadeOpacity_ == 0 || fadeOpacity_ == 255) && GetManager()) {
                    GetManager()->KillTimer(this, kFadeTimerId);
                }
                Invalidate();
                return;
            }
            // Other timers belong to the label.
            break;
        default: break;
    }
    CLabelUI::DoEvent(event);
}

// Attributes of the button. "redFilePath" and "showred" draw an extra image on top of all the
// others. "fadedelta" is clamped to 0..255, where 0 turns the fade off, and "drawmulline" is
// passed on as "multiline".
const TAttributeHandler<CButtonUI> CButtonUI::kAttributes[] = {
    {L"normalimage", SetImageAttribute<&CButtonUI::normalImage_>},
    {L"hotimage", SetImageAttribute<&CButtonUI::hotImage_>},
    {L"pushedimage", SetImageAttribute<&CButtonUI::pushedImage_>},
    {L"focusedimage", SetImageAttribute<&CButtonUI::focusedImage_>},
    {L"disabledimage", SetImageAttribute<&CButtonUI::disabledImage_>},
    {L"foreimage", SetImageAttribute<&CButtonUI::foreImage_>},
    {L"hotforeimage", SetImageAttribute<&CButtonUI::hotForeImage_>},
    {L"standardimage", SetImageAttribute<&CButtonUI::standardImage_>},
    {L"redFilePath", SetImageAttribute<&CButtonUI::redImage_>},
    {L"showred", SetBoolAttribute<&CButtonUI::showRed_>},
    {L"fadedelta", [](CButtonUI& b, const std::wstring& v) { b.fadeDelta_ = std::clamp(ParseInteger(v), 0, 255); }},
    {L"hotbkcolor", SetColorAttribute<&CButtonUI::hotBkColor_>},
    {L"pushbkcolor", SetColorAttribute<&CButtonUI::pushedBkColor_>},
    {L"disabledbkcolor", SetColorAttribute<&CButtonUI::disabledBkColor_>},
    {L"hottextcolor", SetColorAttribute<&CButtonUI::hotTextColor_>},
    {L"pushedtextcolor", SetColorAttribute<&CButtonUI::pushedTextColor_>},
    {L"focusedtextcolor", SetColorAttribute<&CButtonUI::focusedTextColor_>},
    {L"hotbordercolor", SetColorAttribute<&CButtonUI::hotBorderColor_>},
    {L"showcursor", SetBoolAttribute<&CButtonUI::showCursor_>},
    {L"drawmulline", [](CButtonUI& b, const std::wstring& v) { b.SetAttribute(L"multiline", v); }},
    {L"redFilePathEnlarge", IgnoreAttribute<CButtonUI>},  // never in that mode
};

void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // The button's table first, then names ending in EnlargeImage are dropped, and everything else
    // goes to the label.
    if (ApplyAttribute(kAttributes, *this, name, value)) return;
    if (name.ends_with(L"EnlargeImage")) return;  // never in that mode
    CLabelUI::SetAttribute(name, value);
}

uint32_t CButtonUI::CurrentTextColor() const {
    using namespace ButtonState;
    // Pushed before hot before focused; a colour of 0 counts as unset and passes to the next rule.
    // Disabled always takes the label's colour.
    if (IsEnabled()) {
        if ((state_ & Pushed) && pushedTextColor_) return pushedTextColor_;
        if ((state_ & Hot) && hotTextColor_) return hotTextColor_;
        if (IsFocused() && focusedTextColor_) return focusedTextColor_;
    }
    return CLabelUI::CurrentTextColor();
}

void CButtonUI::PaintBkColor(cairo_t* cr) {
    using namespace ButtonState;
    uint32_t color = 0;
    // The disabled colour wins over the state colours; a 0 colour falls back to the label's
    // background.
    if (!IsEnabled())
        color = disabledBkColor_;
    else if (state_ & Pushed)
        color = pushedBkColor_;
    else if (state_ & Hot)
        color = hotBkColor_;
    if (color == 0) {
        CLabelUI::PaintBkColor(cr);
        return;
    }
    DrawColor(cr, rcPaint_, color);
}

void CButtonUI::PaintBorder(cairo_t* cr) {
    if (!(state_ & ButtonState::Hot) || hotBorderColor_ == 0) {
        CLabelUI::PaintBorder(cr);
        return;
    }
    // The label's own border width, round and style, drawn in the hot colour.
    TBorderStyle border{GetBorderRect(), hotBorderColor_, 0, GetBorderRound(), GetBorderStyle()};
    DrawBorder(cr, rcItem_, border, false);
}

bool CButtonUI::DrawStateImage(cairo_t* cr, TDrawInfo& info, int part, int opacity) {
    // The state's own image first, else picture `part` of the standard image cut into 4.
    if (DrawImage(cr, info, TImageDrawOptions().Opacity(opacity))) return true;
    return DrawImagePart(cr, standardImage_, part, 4, opacity);
}

void CButtonUI::PaintStatusImage(cairo_t* cr) {
    using namespace ButtonState;
    // Order: disabled, pushed, hot, focused, fading, normal; each missing state image falls back
    // to the normal one.
    if (!IsEnabled()) {
        if (!DrawStateImage(cr, disabledImage_, 3)) DrawStateImage(cr, normalImage_, 0);
    } else if (state_ & Pushed) {
        if (!DrawStateImage(cr, pushedImage_, 2)) DrawStateImage(cr, normalImage_, 0);
        DrawImage(cr, hotForeImage_);
    } else if (state_ & Hot) {
        if (fadeDelta_ > 0 && fadeOpacity_ > 0 && !hotImage_.IsEmpty()) {
            // Cross-fade: opacity 155 draws the normal image at 155 and the hot image at 100, so
            // the two always sum to 255.
            DrawStateImage(cr, normalImage_, 0, fadeOpacity_);
            DrawStateImage(cr, hotImage_, 1, 255 - fadeOpacity_);
        } else if (!DrawStateImage(cr, hotImage_, 1)) {
            DrawStateImage(cr, normalImage_, 0);
        }
        DrawImage(cr, hotForeImage_);
    } else if (IsFocused()) {
        if (!DrawStateImage(cr, focusedImage_, -1)) DrawStateImage(cr, normalImage_, 0);
    } else if (fadeDelta_ > 0 && fadeOpacity_ < 255 && !hotImage_.IsEmpty()) {
        // Fading back after the pointer left.
        DrawStateImage(cr, normalImage_, 0, fadeOpacity_);
        DrawStateImage(cr, hotImage_, 1, 255 - fadeOpacity_);
    } else {
        DrawStateImage(cr, normalImage_, 0);
    }
    // The fore image and the red marker go on top in every state.
    DrawImage(cr, foreImage_);
    if (showRed_) DrawImage(cr, redImage_);
}

// ---- COptionUI ----

COptionUI::~COptionUI() {
    // Leaves the group so the manager keeps no pointer to a deleted option.
    if (!group_.empty() && GetManager()) GetManager()->RemoveOptionGroup(group_, this);
}

void* COptionUI::GetInterface(std::wstring_view name) {
    if (name == L"Option") return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Leaves the old manager's group before moving; the new manager's group is joined only when
    // init is set.
    if (!group_.empty() && GetManager() && GetManager() != manager) GetManager()->RemoveOptionGroup(group_, this);
    CButtonUI::SetManager(manager, parent, init);
    if (init && !group_.empty() && manager) manager->AddOptionGroup(group_, this);
}

void COptionUI::SetGroup(const std::wstring& group) {
    if (group_ == group) return;
    if (!group_.empty() && GetManager()) GetManager()->RemoveOptionGroup(group_, this);
    group_ = group;
    if (!group_.empty() && GetManager()) GetManager()->AddOptionGroup(group_, this);
    Selected(selected_, false);
}

void COptionUI::Selected(bool selected, bool notify) {
    // An unchanged state sends nothing and does not repaint.
    if (selected_ == selected) return;
    selected_ = selected;
    if (selected_)
        state_ |= ButtonState::Selected;
    else
        state_ &= ~ButtonState::Selected;
    CPaintManagerUI* manager = GetManager();
    const bool grouped = manager && !group_.empty();
    // Selecting B in a group where A is selected clears A silently; B then sends the one
    // "selectchanged".
    if (grouped && selected_) {
        if (const std::vector<CControlUI*>* group = manager->GetOptionGroup(group_)) {
            // A copy: a handler of the notification may change the group.
            std::vector<CControlUI*> members = *group;
            for (CControlUI* member : members) {
                auto* option = static_cast<COptionUI*>(member->GetInterface(L"Option"));
                if (option && option != this) option->Selected(false, false);
            }
        }
    }
    // A member that lost its place in the group only repaints: the one selected speaks for the group.
    if (manager && notify && !(grouped && !selected_)) manager->SendNotify(this, L"selectchanged");
    Invalidate();
}

bool COptionUI::Activate() {
    // Skips the button's Activate so "click" goes out only once, from here.
    if (!CControlUI::Activate()) return false;
    if (GetManager()) GetManager()->SendNotify(this, L"click");
    // In a group a click only selects; alone it toggles.
    Selected(group_.empty() ? !selected_ : true);
    return true;
}

const TAttributeHandler<COptionUI> COptionUI::kAttributes[] = {
    {L"group", [](COptionUI& o, const std::wstring& v) { o.SetGroup(v); }},
    {L"selected", [](COptionUI& o, const std::wstring& v) { o.Selected(ParseBool(v)); }},
    {L"selectedimage", SetImageAttribute<&COptionUI::selectedImage_>},
    {L"selectedhotimage", SetImageAttribute<&COptionUI::selectedHotImage_>},
    {L"selecteddisabledimage", SetImageAttribute<&COptionUI::selectedDisabledImage_>},
    {L"selectedbkcolor", SetColorAttribute<&COptionUI::selectedBkColor_>},
    {L"selectedtextcolor", SetColorAttribute<&COptionUI::selectedTextColor_>},
};

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (!ApplyAttribute(kAttributes, *this, name, value)) CButtonUI::SetAttribute(name, value);
}

uint32_t COptionUI::CurrentTextColor() const {
    // The selected colour needs the option to be enabled; otherwise the button's rules apply.
    if (selected_ && IsEnabled() && selectedTextColor_) return selectedTextColor_;
    return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(cairo_t* cr) {
    // The selected background wins over hot and pushed colours, even while disabled.
    if (selected_ && selectedBkColor_) {
        DrawColor(cr, rcPaint_, selectedBkColor_);
        return;
    }
    CButtonUI::PaintBkColor(cr);
}

void COptionUI::PaintStatusImage(cairo_t* cr) {
    if (selected_) {
        bool drawn = false;
        // Disabled and hot each try their selected image first, falling back to selectedImage_.
        // When any is drawn, only the fore image goes on top, with no red marker; when none is
        // drawn, the button's images are used.
        if (!IsEnabled())
            drawn = DrawImage(cr, selectedDisabledImage_);
        else if (state_ & ButtonState::Hot)
            drawn = DrawImage(cr, selectedHotImage_);
        if (!drawn) drawn = DrawImage(cr, selectedImage_);
        if (drawn) {
            DrawImage(cr, foreImage_);
            return;
        }
    }
    CButtonUI::PaintStatusImage(cr);
}

// ---- CCheckBoxUI ----

void* CCheckBoxUI::GetInterface(std::wstring_view name) {
    if (name == L"CheckBox") return this;
    return COptionUI::GetInterface(name);
}

}  // namespace SkinUI
