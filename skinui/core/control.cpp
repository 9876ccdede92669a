// CControlUI. Sections: construction, geometry, flags, appearance, searching and updating, events,
// attributes, painting.
#include "skinui/core/control.h"

#include <algorithm>
#include <cmath>

#include "skinui/core/mirroring.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/color_theme.h"
#include "skinui/render/render_color.h"
#include "skinui/render/render_image.h"

namespace SkinUI {

namespace {

// "a,b,c,d" as real numbers: the first read at the start, each further one from one character after the
// end of the previous one (like the integer rectangles). Missing numbers are 0. Locale-independent.
TPercentInfo parsePercents(std::wstring_view text) {
    // Each slot stays 0 unless a number is read into it, so a short or broken list leaves its
    // later fractions at 0.
    double values[4] = {0, 0, 0, 0};
    size_t pos = 0;
    for (int n = 0; n < 4; ++n) {
        // Any single character between numbers counts as the separator, not only a comma; it is
        // skipped without being checked.
        if (n > 0) {
            if (pos >= text.size()) break;
            ++pos;
        }
        // Spaces and tabs before a number are skipped, but not after it, so the next separator
        // must follow the last digit at once.
        size_t i = pos;
        while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
        double value = 0;
        bool digits = false;
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
            value = value * 10 + (text[i++] - L'0');
            digits = true;
        }
        if (i < text.size() && text[i] == L'.') {
            double scale = 0.1;
            for (++i; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, scale /= 10) {
                value += (text[i] - L'0') * scale;
                digits = true;
            }
        }
        // A slot with no digits ends the whole parse: for "0.5,0.25,,1" the third slot is empty,
        // so the result is 0.5, 0.25, 0, 0 and the 1 is never read.
        if (!digits) break;
        values[n] = negative ? -value : value;
        pos = i;
    }
    return {values[0], values[1], values[2], values[3]};
}

std::wstring lineBreaks(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Near the end of the text, compare looks at fewer than three characters and returns
        // non-zero, so a trailing "<" or "<n" is copied as it is.
        if (text.compare(i, 3, L"<n>") == 0) {
            out += L"\r\n";
            // With the loop's own increment this steps past all three characters of "<n>".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // The destroy listeners run first, while the control and its cover are still whole.
    OnDestroy(this);
    delete cover_;
    cover_ = nullptr;
    // The manager is told last so it can drop anything it still holds for this control.
    if (manager_) manager_->ReapObjects(this);
}

void* CControlUI::GetInterface(std::wstring_view name) { return name == L"Control" ? this : nullptr; }

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    manager_ = manager;
    parent_ = parent;
    // The cover is attached under this control, not under this control's parent, so its events
    // bubble up through this control.
    if (cover_) cover_->SetManager(manager, this, init);
    if (init) Init();
}

void CControlUI::Init() {
    // SetManager may pass init more than once as a control is moved around; this flag keeps DoInit
    // and the OnInit listeners to a single run.
    if (initialised_) return;
    initialised_ = true;
    // A virtual window named before the control had a manager is reported here, since
    // SetVirtualWnd could not reach the manager then.
    if (!virtualWnd_.empty() && manager_) manager_->UsedVirtualWnd(true);
    DoInit();
    OnInit(this);
}

void CControlUI::SetCover(CControlUI* cover) {
    // Setting the current cover again must not delete it before storing it.
    if (cover == cover_) return;
    delete cover_;
    cover_ = cover;
    if (!cover_) return;
    // The new cover is attached without init; it takes this control's effective visibility so it
    // never shows while this control is hidden.
    cover_->SetManager(manager_, this, false);
    cover_->SetInternVisible(IsVisible());
}

void CControlUI::SetText(const std::wstring& text) {
    if (text_ == text) return;
    text_ = text;
    // New text can change the size the control asks for, so the parent lays out again.
    NeedParentUpdate();
}

void CControlUI::SetToolTip(const std::wstring& text) { tooltip_ = lineBreaks(text); }

void CControlUI::SetVirtualWnd(const std::wstring& name) {
    virtualWnd_ = name;
    if (manager_ && !name.empty()) manager_->UsedVirtualWnd(true);
}

// ---- geometry ----

void CControlUI::SetPos(SkinRect rc, bool needInvalidate) {
    // A reversed rectangle collapses to zero width or height instead of a negative one.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    SkinRect old = rcItem_;
    // For a floating control, rc is taken relative to the parent's top-left and passed through
    // PlaceInside with the parent's rectangle.
    if (float_ && parent_) {
        const SkinRect& p = parent_->GetPos();
        rcItem_ = PlaceInside({p.left + rc.left, p.top + rc.top, p.left + rc.right, p.top + rc.bottom}, p);
        int width = RectWidth(p), height = RectHeight(p);
        // The fixed position and size are rebuilt so that a later float layout gives the same
        // place: with a parent 200 wide, left and right fractions 0.5 and rc.left 110, rc.right
        // 150, the percentage offsets are 100 each, fixedXY_.cx becomes 10 and fixed_.cx becomes
        // 150 - 100 - 10 = 40.
        int pl = int(width * floatPercent_.left), pt = int(height * floatPercent_.top);
        int pr = int(width * floatPercent_.right), pb = int(height * floatPercent_.bottom);
        fixedXY_ = {rc.left - pl, rc.top - pt};
        fixed_ = {rc.right - pr - fixedXY_.cx, rc.bottom - pb - fixedXY_.cy};
    } else {
        rcItem_ = rc;
    }
    // Without a manager only the rectangle is stored: no size listeners and no repaint.
    if (!manager_) return;
    // A size listener that places this control again does not set off the listeners a second time.
    if (!inSizeListeners_) {
        inSizeListeners_ = true;
        OnSize(this);
        inSizeListeners_ = false;
    }
    updateNeeded_ = false;
    if (!needInvalidate || !IsVisible()) return;
    // Both the old and the new rectangle are repainted, each clipped by every ancestor, so the
    // area the control left is cleared and the area it moved into is drawn.
    for (SkinRect r : {old, rcItem_}) {
        for (CControlUI* p = parent_; p && !IsEmptyRect(r); p = p->GetParent()) r = IntersectRect(r, p->GetPos());
        if (!IsEmptyRect(r)) manager_->Invalidate(r);
    }
}

void CControlUI::SetPadding(SkinRect padding) {
    padding_ = padding;
    NeedParentUpdate();
}

void CControlUI::SetFixedXY(SkinSize xy) {
    fixedXY_ = xy;
    NeedParentUpdate();
}

void CControlUI::SetFloatPercent(TPercentInfo percent) {
    floatPercent_ = percent;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
    // A negative width is dropped; there is no equality check, so the same width still asks the
    // parent for a new layout.
    if (cx < 0) return;
    fixed_.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) return;
    fixed_.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
    // Unlike the fixed sizes, an unchanged limit causes no new layout.
    if (cx < 0 || min_.cx == cx) return;
    min_.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
    if (cx < 0 || max_.cx == cx) return;
    max_.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
    if (cy < 0 || min_.cy == cy) return;
    min_.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
    if (cy < 0 || max_.cy == cy) return;
    max_.cy = cy;
    NeedParentUpdate();
}

// The base control ignores the room it is offered and asks for its fixed size, with 0 meaning any
// size.
SkinSize CControlUI::EstimateSize(SkinSize) { return fixed_; }

// ---- flags ----

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible) return;
    // The effective visibility before the change, which also reflects the ancestors.
    bool wasVisible = IsVisible();
    visible_ = visible;
    // The focus flag is cleared on any change, shown or hidden.
    focused_ = false;
    if (!visible && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
    // Layout is redone only when the effective visibility changes: toggling a control under a
    // hidden ancestor leaves the parent alone.
    if (IsVisible() != wasVisible) NeedParentUpdate();
    if (cover_) cover_->SetInternVisible(IsVisible());
}

void CControlUI::SetInternVisible(bool visible) {
    // No early return, so a parent can pass the same value again to push focus removal and cover
    // visibility down.
    internVisible_ = visible;
    if (!visible && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
    if (cover_) cover_->SetInternVisible(IsVisible());
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Invalidate();
}

void CControlUI::SetFocus() {
    if (manager_) manager_->SetFocus(this, false);
}

void CControlUI::SetFloat(bool isFloat) {
    if (float_ == isFloat) return;
    float_ = isFloat;
    NeedParentUpdate();
}

// ---- appearance ----

void CControlUI::SetBkColor(uint32_t color) {
    if (bkColor_ == color) return;
    bkColor_ = color;
    Invalidate();
}

void CControlUI::SetBkColor2(uint32_t color) {
    if (bkColor2_ == color) return;
    bkColor2_ = color;
    Invalidate();
}

void CControlUI::SetBkColor3(uint32_t color) {
    if (bkColor3_ == color) return;
    bkColor3_ = color;
    Invalidate();
}

void CControlUI::SetBkImage(const std::wstring& image) {
    if (bkImage_ == image) return;
    bkImage_ = image;
    bkImageInfo_.Set(image);
    Invalidate();
}

void CControlUI::TakeBkImageSize() {
    // Only a floating control with neither size fixed and a manager to load the picture takes the
    // picture's size.
    if (!float_ || fixed_.cx != 0 || fixed_.cy != 0 || bkImageInfo_.IsEmpty() || !manager_) return;
    const TImageData* image = LoadDrawInfo(manager_, manager_->GetImageTable(), bkImageInfo_);
    if (!image) return;
    // A cut of a strip is the picture shown, so its size counts; otherwise the whole image.
    SkinRect source = bkImageInfo_.parsed.source;
    if (IsZeroRect(source)) source = {0, 0, image->width, image->height};
    // The cut is clipped to the picture: a source of 200,0,400,100 on a 300 by 100 picture becomes
    // 200,0,300,100 and gives a size of 100 by 100.
    source.right = std::min(source.right, image->width);
    source.bottom = std::min(source.bottom, image->height);
    // A cut lying wholly outside the picture leaves the size unchanged.
    if (IsEmptyRect(source)) return;
    fixed_ = {RectWidth(source), RectHeight(source)};
}

void CControlUI::SetBorderColor(uint32_t color) {
    if (borderColor_ == color) return;
    borderColor_ = color;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(uint32_t color) {
    if (focusBorderColor_ == color) return;
    focusBorderColor_ = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) { SetBorderSize(SkinRect{size, size, size, size}); }

void CControlUI::SetBorderSize(SkinRect sizes) {
    borderRect_ = sizes;
    Invalidate();
}

void CControlUI::SetBorderStyle(int style) {
    borderStyle_ = style;
    Invalidate();
}

void CControlUI::SetBorderRound(SkinSize round) {
    borderRound_ = round;
    Invalidate();
}

// ---- searching and updating ----

CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, unsigned flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    if (flags & UIFIND_HITTEST) {
        // With UIFIND_HITTEST the caller must pass a platform::Point as data; a point outside the
        // item rectangle also skips the cover.
        if (!RectContainsPoint(rcItem_, *static_cast<platform::Point*>(data))) return nullptr;
        // The cover lies on top of the control.
        if (cover_) {
            // The cover is tried before this control's own mouse flag, so a cover can take the
            // pointer even when this control does not.
            if (CControlUI* hit = cover_->FindControl(proc, data, flags)) return hit;
        }
        if (!mouseEnabled_) return nullptr;
        return proc(this, data);
    }
    if (cover_) {
        if (CControlUI* found = cover_->FindControl(proc, data, flags)) return found;
    }
    return proc(this, data);
}

void CControlUI::NeedUpdate() {
    // Hidden controls schedule no layout; they are laid out again when shown, through
    // NeedParentUpdate.
    if (!IsVisible()) return;
    updateNeeded_ = true;
    Invalidate();
    if (manager_) manager_->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
    if (parent_) {
        parent_->NeedUpdate();
        parent_->Invalidate();
    } else {
        NeedUpdate();
    }
    // The manager is told here as well, because the parent's NeedUpdate returns early when the
    // parent is hidden.
    if (manager_) manager_->NeedUpdate();
}

void CControlUI::Invalidate() {
    if (!IsVisible() || !manager_) return;
    SkinRect r = rcItem_;
    // The rectangle shrinks by each ancestor's rectangle; once it is empty the walk stops and
    // nothing is repainted.
    for (CControlUI* p = parent_; p && !IsEmptyRect(r); p = p->GetParent()) r = IntersectRect(r, p->GetPos());
    if (!IsEmptyRect(r)) manager_->Invalidate(r);
}

// ---- events ----

void CControlUI::Event(TEventUI& event) {
    // A listener that returns false stops the event before the control's own handling.
    if (OnEvent(event)) DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_SETCURSOR: ShowCursor(platform::Cursor::Arrow); return;
        case UIEVENT_SETFOCUS:
            focused_ = true;
            Invalidate();
            return;
        case UIEVENT_KILLFOCUS:
            focused_ = false;
            Invalidate();
            return;
        case UIEVENT_TIMER:
            if (manager_) manager_->SendNotify(this, L"timer", event.wParam, event.lParam);
            return;
        case UIEVENT_CONTEXTMENU:
            // Without the "menu" attribute the context menu event bubbles to the parent like any
            // other unhandled event.
            if (menuUsed_) {
                if (manager_) manager_->SendNotify(this, L"menu", event.wParam, event.lParam);
                return;
            }
            break;
        default: break;
    }
    // Events not handled above go up the tree, so a container sees what its children ignore.
    if (parent_) parent_->DoEvent(event);
}

// ---- attributes ----

const TAttributeHandler<CControlUI> CControlUI::kAttributes[] = {
    {L"pos",
     [](CControlUI& c, const std::wstring& v) {
         // "pos" is read as left,top,right,bottom and becomes the fixed position and the fixed
         // width and height; a reversed pair gives a negative size, which the setters ignore.
         SkinRect r = ParseRect(v);
         c.SetFixedXY({r.left, r.top});
         c.SetFixedWidth(r.right - r.left);
         c.SetFixedHeight(r.bottom - r.top);
     }},
    {L"padding", [](CControlUI& c, const std::wstring& v) { c.SetPadding(ParseRect(v)); }},
    {L"bkcolor", [](CControlUI& c, const std::wstring& v) { c.SetBkColor(ParseColor(v)); }},
    {L"bkcolor1", [](CControlUI& c, const std::wstring& v) { c.SetBkColor(ParseColor(v)); }},
    {L"bkcolor2", [](CControlUI& c, const std::wstring& v) { c.SetBkColor2(ParseColor(v)); }},
    {L"bkcolor3", [](CControlUI& c, const std::wstring& v) { c.SetBkColor3(ParseColor(v)); }},
    {L"bkcolorIndex",
     [](CControlUI& c, const std::wstring& v) {
         // The index is kept so GetBkColorIndex can report it, then resolved to the theme's colour
         // now.
         c.bkColorIndex_ = ParseInteger(v);
         c.SetBkColor(GetThemeColor(c.bkColorIndex_));
     }},
    {L"bordercolor", [](CControlUI& c, const std::wstring& v) { c.SetBorderColor(ParseColor(v)); }},
    {L"focusbordercolor", [](CControlUI& c, const std::wstring& v) { c.SetFocusBorderColor(ParseColor(v)); }},
    {L"colorhsl", [](CControlUI& c, const std::wstring& v) { c.SetColorHSL(ParseBool(v)); }},
    {L"bordersize",
     [](CControlUI& c, const std::wstring& v) {
         // A comma means four per-side widths; one number sets all four sides.
         if (v.find(L',') != std::wstring::npos) {
             c.SetBorderSize(ParseRect(v));
         } else {
             c.SetBorderSize(ParseInteger(v));
         }
     }},
    {L"borderstyle", [](CControlUI& c, const std::wstring& v) { c.SetBorderStyle(ParseInteger(v)); }},
    {L"borderround", [](CControlUI& c, const std::wstring& v) { c.SetBorderRound(ParseSize(v)); }},
    {L"bkimage", [](CControlUI& c, const std::wstring& v) { c.SetBkImage(v); }},
    {L"bkEnlargeimage", IgnoreAttribute<CControlUI>},
    {L"width", [](CControlUI& c, const std::wstring& v) { c.SetFixedWidth(ParseInteger(v)); }},
    {L"height", [](CControlUI& c, const std::wstring& v) { c.SetFixedHeight(ParseInteger(v)); }},
    {L"minwidth", [](CControlUI& c, const std::wstring& v) { c.SetMinWidth(ParseInteger(v)); }},
    {L"minheight", [](CControlUI& c, const std::wstring& v) { c.SetMinHeight(ParseInteger(v)); }},
    {L"maxwidth", [](CControlUI& c, const std::wstring& v) { c.SetMaxWidth(ParseInteger(v)); }},
    {L"maxheight", [](CControlUI& c, const std::wstring& v) { c.SetMaxHeight(ParseInteger(v)); }},
    {L"name", [](CControlUI& c, const std::wstring& v) { c.SetName(v); }},
    {L"text", [](CControlUI& c, const std::wstring& v) { c.SetText(v); }},
    {L"tooltip", [](CControlUI& c, const std::wstring& v) { c.SetToolTip(v); }},
    {L"userdata", [](CControlUI& c, const std::wstring& v) { c.SetUserData(v); }},
    {L"tag", [](CControlUI& c, const std::wstring& v) { c.SetTag(ParseInteger(v)); }},
    {L"enabled", [](CControlUI& c, const std::wstring& v) { c.SetEnabled(ParseBool(v)); }},
    {L"mouse", [](CControlUI& c, const std::wstring& v) { c.SetMouseEnabled(ParseBool(v)); }},
    {L"keyboard", [](CControlUI& c, const std::wstring& v) { c.SetKeyboardEnabled(ParseBool(v)); }},
    {L"visible", [](CControlUI& c, const std::wstring& v) { c.SetVisible(ParseBool(v)); }},
    {L"float",
     [](CControlUI& c, const std::wstring& v) {
         // A comma means fractions, which also make the control float; otherwise only the exact
         // text "true" turns floating on.
         if (v.find(L',') != std::wstring::npos) {
             c.SetFloatPercent(parsePercents(v));
             c.SetFloat(true);
         } else {
             c.SetFloat(v == L"true");
         }
     }},
    {L"shortcut", [](CControlUI& c, const std::wstring& v) { c.SetShortcut(v.empty() ? L'\0' : v.front()); }},
    {L"menu", [](CControlUI& c, const std::wstring& v) { c.SetContextMenuUsed(ParseBool(v)); }},
    {L"virtualwnd", [](CControlUI& c, const std::wstring& v) { c.SetVirtualWnd(v); }},
};

void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Names no handler in the table knows are kept as custom attributes.
    if (!ApplyAttribute(kAttributes, *this, name, value)) AddCustomAttribute(name, value);
}

void CControlUI::ApplyAttributeList(std::wstring_view list) {
    size_t pos = 0;
    while (pos < list.size()) {
        size_t equals = list.find(L'=', pos);
        if (equals == std::wstring_view::npos) return;
        // Each value must follow "=" with a double quote at once: for `name="a" text="b"` the
        // first pass reads name and a, then skips the single space and reads text and b. Names are
        // not trimmed, and a value cannot contain a double quote.
        if (equals + 1 >= list.size() || list[equals + 1] != L'"') return;
        size_t valueStart = equals + 2;
        size_t quote = list.find(L'"', valueStart);
        if (quote == std::wstring_view::npos) return;
        SetAttribute(std::wstring(list.substr(pos, equals - pos)),
                     std::wstring(list.substr(valueStart, quote - valueStart)));
        pos = quote + 1;
        // Anything other than one space after a closing quote, including the end of the list,
        // stops the parse.
        if (pos >= list.size() || list[pos] != L' ') return;
        ++pos;
    }
}

void CControlUI::AddCustomAttribute(const std::wstring& name, const std::wstring& value) {
    if (name.empty() || value.empty()) return;
    // try_emplace leaves an existing entry untouched, so the first value given for a name wins.
    customAttributes_.try_emplace(name, value);
}

std::wstring CControlUI::GetCustomAttribute(const std::wstring& name) const {
    auto it = customAttributes_.find(name);
    return it == customAttributes_.end() ? std::wstring() : it->second;
}

bool CControlUI::RemoveCustomAttribute(const std::wstring& name) { return customAttributes_.erase(name) > 0; }

// ---- painting ----

void CControlUI::DoPaint(cairo_t* cr, const SkinRect& paint) {
    // The paint rectangle is stored because the paint steps and DrawImage read it through
    // rcPaint_.
    rcPaint_ = IntersectRect(paint, rcItem_);
    if (IsEmptyRect(rcPaint_)) return;
    if (!OnPaint(this)) return;
    // The save and restore keep the rounded clip from reaching the cover and the controls painted
    // after this one.
    cairo_save(cr);
    if (borderRound_.cx > 0 || borderRound_.cy > 0) {
        ClipRoundRect(cr, rcItem_, borderRound_);
    }
    PaintBkColor(cr);
    PaintBkImage(cr);
    PaintStatusImage(cr);
    PaintText(cr);
    PaintBorder(cr);
    cairo_restore(cr);
    // The cover is painted after the restore with the full paint rectangle, so it is not clipped
    // by this control's rounded corners.
    if (cover_ && cover_->IsVisible()) cover_->DoPaint(cr, paint);
}

void CControlUI::PaintBkColor(cairo_t* cr) {
    cairo_save(cr);
    cairo_rectangle(cr, rcPaint_.left, rcPaint_.top, RectWidth(rcPaint_), RectHeight(rcPaint_));
    cairo_clip(cr);
    // The colours are drawn over the whole item rectangle while the clip limits the pixels to the
    // part being painted.
    DrawBkColor(cr, rcItem_, bkColor_, bkColor2_, bkColor3_);
    cairo_restore(cr);
}

void CControlUI::PaintBkImage(cairo_t* cr) {
    if (bkImageInfo_.IsEmpty()) return;
    // The picture is flipped only when the layout is mirrored and the control has the custom
    // attribute mirror="true".
    if (!IsLayoutMirrored() || GetCustomAttribute(L"mirror") != L"true") {
        DrawImage(cr, bkImageInfo_);
        return;
    }
    // A picture with a direction, drawn flipped about the control's middle.
    cairo_save(cr);
    // The transform maps x to left + right - x: for an item from 10 to 110, x 10 lands on 110 and
    // x 110 on 10.
    cairo_translate(cr, rcItem_.left + rcItem_.right, 0);
    cairo_scale(cr, -1, 1);
    const SkinRect paint = rcPaint_;
    // DrawImage clips with rcPaint_, which must be flipped into the mirrored space as well and is
    // put back afterwards.
    rcPaint_ = MirrorInside(rcPaint_, rcItem_);
    DrawImage(cr, bkImageInfo_);
    rcPaint_ = paint;
    cairo_restore(cr);
}

void CControlUI::PaintStatusImage(cairo_t*) {}

void CControlUI::PaintText(cairo_t*) {}

void CControlUI::PaintBorder(cairo_t* cr) {
    TBorderStyle border{borderRect_, borderColor_, focusBorderColor_, borderRound_, borderStyle_};
    DrawBorder(cr, rcItem_, border, IsFocused());
}

bool CControlUI::DrawImage(cairo_t* cr, TDrawInfo& info, const TImageDrawOptions& options) {
    if (info.IsEmpty()) return false;
    // A control with no window draws from the shared image table.
    CImageTable& images = manager_ ? manager_->GetImageTable() : CImageTable::Shared();
    return DrawImageString(cr, manager_, images, rcItem_, rcPaint_, info, options);
}

void CControlUI::ShowCursor(platform::Cursor cursor) {
    if (manager_ && manager_->GetPaintWindow()) manager_->GetPaintWindow()->setCursor(cursor);
}

bool CControlUI::DrawImagePart(cairo_t* cr, TDrawInfo& strip, int part, int parts, int opacity) {
    if (strip.IsEmpty() || parts <= 0 || part < 0 || part >= parts) return false;
    CImageTable& images = manager_ ? manager_->GetImageTable() : CImageTable::Shared();
    // The strip is loaded for the surface's device scale.
    const TImageData* image = LoadDrawInfo(manager_, images, strip, DeviceScaleOf(cr));
    // A strip narrower than the number of parts would give parts 0 pixels wide, so nothing is
    // drawn.
    if (!image || image->width < parts) return false;
    // Integer division: a 400-pixel strip of 4 parts gives part 2 the columns 200 to 300; for 401
    // pixels the last column is never shown.
    int width = image->width / parts;
    SkinRect source{part * width, 0, (part + 1) * width, image->height};
    return DrawImage(cr, strip, TImageDrawOptions().Source(source).Opacity(opacity));
}

}  // namespace SkinUI
