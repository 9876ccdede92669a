/*
 * Implements the drop-down combo box. Its children that answer to "ListItem" are numbered, owned
 * by the combo and kept in step with curSel_; any other children are skipped. Activate opens a
 * CComboWnd below the combo and adds the combo as a pre-message filter on its paint manager.
 * dropDownClosed undoes both and clears the pushed look, but only for the current list. While the
 * list is open, changes to the items rebuild it and selection changes sync it. The closed combo
 * paints as one control: state images, background colours and the selected item's text.
 */
#include "skinui/controls/combo.h"

#include <algorithm>

#include "skinui/controls/button.h"
#include "skinui/controls/combo_wnd.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/render_color.h"
#include "skinui/render/render_text.h"

namespace SkinUI {

namespace {

CListLabelElementUI* listItemOf(CControlUI* control) {
    // Null for a missing control or one that is not a list item, so every item loop skips other
    // children.
    return control ? static_cast<CListLabelElementUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

}  // namespace

// Reachable with Tab by default.
CComboUI::CComboUI() { SetKeyboardEnabled(true); }

CComboUI::~CComboUI() {
    // Normally the window's Destroy has taken the drop-down already; a combo deleted on its own lets it
    // close by itself.
    if (drop_) {
        CComboWnd* drop = drop_;
        dropDownClosed(drop);
        // The owner pointer goes before Close, so the closing list cannot call back into a combo
        // being deleted.
        drop->owner_ = nullptr;
        drop->Close();
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (CListLabelElementUI* item = listItemOf(GetItemAt(i))) item->SetOwner(nullptr);
    }
}

void* CComboUI::GetInterface(std::wstring_view name) {
    if (name == L"Combo") return this;
    // Items reach their combo through this interface.
    if (name == L"IListOwner") return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

unsigned CComboUI::GetControlFlags() const { return IsEnabled() && IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0; }

bool CComboUI::Activate() {
    // A second activation while open does nothing and still reports success.
    if (!CControlUI::Activate()) return false;
    if (drop_) return true;
    CPaintManagerUI* manager = GetManager();
    if (!manager || !manager->GetPaintWindow()) return false;
    auto* drop = new CComboWnd(this);
    // A list that fails to open is deleted; drop_ stays null, so the next activation tries again.
    if (!drop->Open(DropBoxBounds())) {
        delete drop;
        return false;
    }
    drop_ = drop;
    // The combo's window tells us of clicks elsewhere and of its own end while the list is open.
    manager->AddPreMessageFilter(this);
    // Remembers which manager holds the filter, so removal reaches it even after the combo has
    // moved to another manager.
    filterManager_ = manager;
    // Stays pushed while the list is open.
    state_ |= ButtonState::Pushed;
    Invalidate();
    manager->SendNotify(this, L"dropdown");
    return true;
}

void CComboUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    if (drop_ && manager != GetManager()) {
        // Leaving the window: the list may be busy delivering this very change, so it closes later.
        CComboWnd* drop = drop_;
        dropDownClosed(drop);
        drop->owner_ = nullptr;
        drop->Close();
    }
    CContainerUI::SetManager(manager, parent, init);
    // The items are owned again after the container has passed on the new manager.
    for (int i = 0; i < GetCount(); ++i) {
        if (CListLabelElementUI* item = listItemOf(GetItemAt(i))) item->SetOwner(this);
    }
}

void CComboUI::SetEnabled(bool enabled) {
    CContainerUI::SetEnabled(enabled);
    if (!enabled) {
        CloseDropDown();
        // Clears the look at once; CloseDropDown only asks the list to close.
        state_ &= ~(ButtonState::Hot | ButtonState::Pushed);
    }
}

void CComboUI::SetVisible(bool visible) {
    CContainerUI::SetVisible(visible);
    // Hiding the combo, or hiding one of its ancestors below, closes the list.
    if (!IsVisible()) CloseDropDown();
}

void CComboUI::SetInternVisible(bool visible) {
    CContainerUI::SetInternVisible(visible);
    if (!IsVisible()) CloseDropDown();
}

// ---- items ----

int CComboUI::nextSelectable(int from, int step) const {
    // Walks from the item next to `from`, skipping non-items and disabled or hidden items, with no
    // wrap. With items 0..3 and item 2 disabled, from 1 forward gives 3; from 3 forward gives -1.
    for (int i = from + step; i >= 0 && i < GetCount(); i += step) {
        CControlUI* item = GetItemAt(i);
        if (listItemOf(item) && item->IsEnabled() && item->IsOwnVisible()) return i;
    }
    return -1;
}

bool CComboUI::SelectItem(int index, bool takeFocus) {
    // -1 clears the selection; any other index outside the items, or a disabled item or non-item,
    // is refused. A hidden item can still be chosen here.
    if (index < -1 || index >= GetCount()) return false;
    if (index >= 0) {
        CControlUI* item = GetItemAt(index);
        if (!listItemOf(item) || !item->IsEnabled()) return false;
    }
    // Focus is taken even when the index is already selected.
    if (takeFocus) SetFocus();
    if (index == curSel_) return true;
    int old = curSel_;
    if (CListLabelElementUI* item = listItemOf(GetItemAt(old))) item->Select(false);
    if (CListLabelElementUI* item = listItemOf(GetItemAt(index))) item->Select(true);
    curSel_ = index;
    // Keeps the open list's highlight on the new selection.
    if (drop_) drop_->SyncSelection();
    Invalidate();
    // Carries the new index and the old one.
    if (GetManager()) GetManager()->SendNotify(this, L"itemselect", index, old);
    return true;
}

void CComboUI::renumber() {
    // Rewrites owner, index and selected flag for every item, so each index matches its position
    // after inserts and removals.
    for (int i = 0; i < GetCount(); ++i) {
        CListLabelElementUI* item = listItemOf(GetItemAt(i));
        if (!item) continue;
        item->SetOwner(this);
        item->SetIndex(i);
        item->Select(i == curSel_);
    }
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    // The selection follows its item: curSel_ 2 with an insert at 1 becomes 3.
    if (index <= curSel_) ++curSel_;
    renumber();
    if (drop_) drop_->Rebuild();
    Invalidate();
    return true;
}

bool CComboUI::RemoveAt(int index, bool keep) {
    CControlUI* control = GetItemAt(index);
    if (!control) return false;
    if (CListLabelElementUI* item = listItemOf(control)) {
        // Detached first, so an item kept by `keep` leaves unselected and without an owner.
        item->SetOwner(nullptr);
        item->Select(false);
    }
    if (!CContainerUI::RemoveAt(index, keep)) return false;
    // The selection stays on its item; without it, nothing is selected.
    if (index == curSel_)
        curSel_ = -1;
    else if (index < curSel_)
        --curSel_;
    renumber();
    if (drop_) drop_->Rebuild();
    Invalidate();
    return true;
}

void CComboUI::RemoveAll() {
    for (int i = 0; i < GetCount(); ++i) {
        if (CListLabelElementUI* item = listItemOf(GetItemAt(i))) item->SetOwner(nullptr);
    }
    curSel_ = -1;
    CContainerUI::RemoveAll();
    if (drop_) drop_->Rebuild();
    Invalidate();
}

// ---- drop-down ----

void CComboUI::CloseDropDown() {
    // The state is reset when the list reports its end through dropDownClosed.
    if (drop_) drop_->Close();
}

void CComboUI::dropDownClosed(CComboWnd* drop) {
    // A stale list closing late changes nothing.
    if (drop != drop_) return;
    drop_ = nullptr;
    if (filterManager_) filterManager_->RemovePreMessageFilter(this);
    filterManager_ = nullptr;
    state_ &= ~ButtonState::Pushed;
    Invalidate();
}

void CComboUI::destroyDropDown() {
    CComboWnd* drop = drop_;
    if (!drop) return;
    dropDownClosed(drop);
    drop->owner_ = nullptr;
    // Deleted at once, not closed, because the window it belongs to is going away.
    delete drop;
}

platform::Rect CComboUI::DropBoxBounds() const {
    platform::Window* window = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
    if (!window) return {};
    // Width from "dropboxsize" or the combo's own width; height from it or 150 pixels. The box
    // sits in screen coordinates just below the combo.
    int cx = dropBoxSize_.cx > 0 ? dropBoxSize_.cx : RectWidth(rcItem_);
    int cy = dropBoxSize_.cy > 0 ? dropBoxSize_.cy : 150;
    platform::Point below = window->clientToScreen({rcItem_.left, rcItem_.bottom});
    platform::Rect bounds{below.x, below.y, below.x + cx, below.y + cy};
    platform::Rect work = platform::workArea(window);
    if (work.empty()) return bounds;
    // Past the bottom of the work area it flips above the combo, but only if it fits there.
    if (bounds.bottom > work.bottom) {
        int top = window->clientToScreen({rcItem_.left, rcItem_.top}).y;
        if (top - cy >= work.top) bounds = {below.x, top - cy, below.x + cx, top};
    }
    if (bounds.right > work.right) {
        // Shifts left by the overflow, never past the work area's left edge: right 2000 against a
        // work right of 1920, with left 1800, shifts by 80 to 1720..1920.
        int shift = std::min(bounds.right - work.right, bounds.left - work.left);
        if (shift > 0) {
            bounds.left -= shift;
            bounds.right -= shift;
        }
    }
    return bounds;
}

intptr_t CComboUI::MessageHandler(const platform::WindowEvent& event, bool& handled) {
    // Never consumes a message; every message goes on to the window.
    handled = false;
    using platform::Message;
    switch (event.message) {
        case Message::Destroy:
            // The list is owned by this window: it must not outlive it.
            destroyDropDown();
            break;
        case Message::LButtonDown:
        case Message::LButtonDblClk:
        case Message::RButtonDown:
        case Message::Move:
        case Message::Size:
            // The press goes on to the combo, which will not open again while the list is still closing.
            CloseDropDown();
            break;
        default: break;
    }
    return 0;
}

// ---- painting and events ----

CControlUI* CComboUI::FindControl(FindControlProc proc, void* data, unsigned flags) {
    // Hit testing treats the combo as a single control so clicks reach it, not its items; other
    // searches still look inside.
    if (flags & UIFIND_HITTEST) return CControlUI::FindControl(proc, data, flags);
    return CContainerUI::FindControl(proc, data, flags);
}

// The items are neither laid out nor painted in place; only the combo's own rectangle counts.
void CComboUI::SetPos(SkinRect rc, bool needInvalidate) { CControlUI::SetPos(rc, needInvalidate); }

void CComboUI::DoPaint(cairo_t* cr, const SkinRect& paint) { CControlUI::DoPaint(cr, paint); }

void CComboUI::DoEvent(TEventUI& event) {
    using namespace ButtonState;
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        CContainerUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            CControlUI::DoEvent(event);
            Invalidate();
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // A press or double click inside opens the list; releases and moves are ignored.
            if (IsEnabled() && RectContainsPoint(rcItem_, event.ptMouse)) Activate();
            return;
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE: return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                state_ |= Hot;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (state_ & Hot) {
                state_ &= ~Hot;
                Invalidate();
            }
            return;
        case UIEVENT_KEYDOWN: {
            if (!IsEnabled()) return;
            using platform::Key;
            bool alt = (event.wKeyState & platform::keystate::Alt) != 0;
            // F4, Space, Return and Alt+Down open the list.
            if (event.key == Key::F4 || event.key == Key::Space || event.key == Key::Return ||
                (alt && event.key == Key::Down)) {
                Activate();
                return;
            }
            if (event.key == Key::Up || event.key == Key::Down) {
                // Up and Down change the selection without opening the list; at either end nothing
                // happens.
                int next = nextSelectable(curSel_, event.key == Key::Up ? -1 : 1);
                if (next >= 0) SelectItem(next);
                return;
            }
            break;
        }
        case UIEVENT_SCROLLWHEEL: {
            // The wheel does nothing while the list is open; a positive wParam, wheel up, moves to
            // the previous item.
            if (!IsEnabled() || drop_) return;
            int next = nextSelectable(curSel_, event.wParam > 0 ? -1 : 1);
            if (next >= 0) SelectItem(next);
            return;
        }
        default: break;
    }
    CControlUI::DoEvent(event);
}

// Attributes of the combo. "dropbox" is kept as a string for the list. Negative sizes from
// "dropboxsize" are clamped to 0, which means the defaults in DropBoxBounds.
const TAttributeHandler<CComboUI> CComboUI::kAttributes[] = {
    {L"textpadding",
     [](CComboUI& c, const std::wstring& v) {
         c.textPadding_ = ParseRect(v);
         c.Invalidate();
     }},
    {L"showtext",
     [](CComboUI& c, const std::wstring& v) {
         c.showText_ = ParseBool(v);
         c.Invalidate();
     }},
    // "true": the shown text takes the items' text colour instead of the combo's.
    {L"showtextcolor",
     [](CComboUI& c, const std::wstring& v) {
         c.showTextColor_ = ParseBool(v);
         c.Invalidate();
     }},
    {L"textcolor",
     [](CComboUI& c, const std::wstring& v) {
         c.textColor_ = ParseColor(v);
         c.Invalidate();
     }},
    {L"hotbkcolor", SetColorAttribute<&CComboUI::hotBkColor_>},
    {L"pushedbkcolor", SetColorAttribute<&CComboUI::pushedBkColor_>},
    {L"normalimage", SetImageAttribute<&CComboUI::normalImage_>},
    {L"hotimage", SetImageAttribute<&CComboUI::hotImage_>},
    {L"pushedimage", SetImageAttribute<&CComboUI::pushedImage_>},
    {L"focusedimage", SetImageAttribute<&CComboUI::focusedImage_>},
    {L"disabledimage", SetImageAttribute<&CComboUI::disabledImage_>},
    {L"dropbox", [](CComboUI& c, const std::wstring& v) { c.dropBoxAttributes_ = v; }},
    {L"dropboxsize",
     [](CComboUI& c, const std::wstring& v) {
         SkinSize size = ParseSize(v);
         c.dropBoxSize_ = {std::max(0, size.cx), std::max(0, size.cy)};
     }},
};

void CComboUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // The items' look, shared with the drop-down's stand-ins.
    if (listInfo_.SetAttribute(name, value)) {
        NeedUpdate();
        if (drop_) drop_->Rebuild();
        return;
    }
    if (ApplyAttribute(kAttributes, *this, name, value)) return;
    if (name.ends_with(L"EnlargeImage")) return;  // never in that mode
    CContainerUI::SetAttribute(name, value);
}

void CComboUI::PaintBkColor(cairo_t* cr) {
    uint32_t color = 0;
    // State colours apply only while enabled; 0 falls back to the container's background.
    if (IsEnabled() && (state_ & ButtonState::Pushed))
        color = pushedBkColor_;
    else if (IsEnabled() && (state_ & ButtonState::Hot))
        color = hotBkColor_;
    if (color == 0) {
        CContainerUI::PaintBkColor(cr);
        return;
    }
    DrawColor(cr, rcPaint_, color);
}

void CComboUI::PaintStatusImage(cairo_t* cr) {
    using namespace ButtonState;
    bool drawn = false;
    if (!IsEnabled())
        drawn = DrawImage(cr, disabledImage_);
    else if (state_ & Pushed)
        drawn = DrawImage(cr, pushedImage_);
    else if (state_ & Hot)
        drawn = DrawImage(cr, hotImage_);
    else if (IsFocused())
        drawn = DrawImage(cr, focusedImage_);
    // A missing or undrawn state image falls back to the normal image.
    if (!drawn) DrawImage(cr, normalImage_);
}

void CComboUI::PaintText(cairo_t* cr) {
    if (!showText_) return;
    // Shows the selected item's text; nothing when there is no selection, no text or no room
    // inside the padding.
    CControlUI* item = GetItemAt(curSel_);
    if (!item) return;
    std::wstring text = item->GetText();
    if (text.empty()) return;
    SkinRect rc = DeflateRect(rcItem_, textPadding_);
    if (IsEmptyRect(rc)) return;
    CPaintManagerUI* manager = GetManager();
    uint32_t color = textColor_;
    // textColor_ first; with "showtextcolor", the items' colour when set. Disabled always takes
    // the disabled colour, and 0 becomes the default font colour, or opaque black without a
    // manager.
    if (showTextColor_ && listInfo_.textColor) color = listInfo_.textColor;
    if (!IsEnabled()) color = manager ? manager->GetDefaultDisabledColor() : 0xFFA7A6AA;
    if (color == 0) color = manager ? manager->GetDefaultFontColor() : 0xFF000000;
    // One line, vertically centred, cut with an ellipsis when too long.
    unsigned style = TextStyle::VCenter | TextStyle::SingleLine | TextStyle::EndEllipsis | UiReadingStyle();
    DrawText(cr, manager, rc, text, color, listInfo_.font, style);
}

}  // namespace SkinUI
