/*
 * Keeps curSel_ pointing at the one visible page as children are added, removed and selected. A
 * control added while a page is selected, or added invisible, is hidden, and the index shifts when
 * it is inserted at or before the selection. A removal either shifts the index down or falls back
 * to page 0. SetPos lays out only the selected page and floating children, sizing the page from
 * its estimate clamped to its limits.
 */
#include "skinui/layout/tab_layout.h"

#include <algorithm>

#include "skinui/core/mirroring.h"
#include "skinui/core/paint_manager.h"

namespace SkinUI {

void* CTabLayoutUI::GetInterface(std::wstring_view name) {
    if (name == L"TabLayout") return this;
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    // The first visible child becomes the selection and stays visible; an invisible child added
    // while nothing is selected leaves the selection at -1.
    if (curSel_ == -1 && control->IsVisible()) {
        curSel_ = index;
        return true;
    }
    // Inserting at or before the selection moves it on: with curSel_ 2, inserting at 1 makes it 3.
    if (curSel_ != -1 && index <= curSel_) ++curSel_;
    control->SetVisible(false);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool keep) { return RemoveAt(GetItemIndex(control), keep); }

bool CTabLayoutUI::RemoveAt(int index, bool keep) {
    if (!CContainerUI::RemoveAt(index, keep)) return false;
    afterRemoval(index);
    return true;
}

void CTabLayoutUI::RemoveAll() {
    curSel_ = -1;
    CContainerUI::RemoveAll();
    NeedParentUpdate();
}

void CTabLayoutUI::afterRemoval(int index) {
    // Removing a page before the selection shifts it down: selected 3, removing 1 gives 2.
    if (curSel_ > index) {
        --curSel_;
        return;
    }
    if (curSel_ != index) return;
    // The shown page went: the first page takes its place.
    curSel_ = GetCount() > 0 ? 0 : -1;
    // Page 0 is made visible because every page other than the selected one was hidden.
    if (curSel_ == 0) GetItemAt(0)->SetVisible(true);
    NeedParentUpdate();
}

bool CTabLayoutUI::SelectItem(int index, bool notify) {
    if (index < 0 || index >= GetCount()) return false;
    // The current page gets no notification and no refocus.
    if (index == curSel_) return true;
    int old = curSel_;
    curSel_ = index;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* page = GetItemAt(i);
        if (i != index) {
            page->SetVisible(false);
            continue;
        }
        page->SetVisible(true);
        page->SetFocus();
        // The keyboard starts on the page's first control once the page has its place.
        if (GetManager()) GetManager()->FocusFirst(page);
    }
    NeedParentUpdate();
    // lParam is -1 when nothing was selected before.
    if (GetManager() && notify) GetManager()->SendNotify(this, L"tabselect", curSel_, old);
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* page, bool notify) { return SelectItem(GetItemIndex(page), notify); }

void CTabLayoutUI::SetPos(SkinRect rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    SkinRect inner = InnerRect();
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* page = GetItemAt(i);
        if (!page->IsVisible()) continue;
        if (page->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        if (i != curSel_) continue;
        SkinRect padding = page->GetPadding();
        SkinRect room{inner.left + padding.left, inner.top + padding.top, inner.right - padding.right,
                      inner.bottom - padding.bottom};
        SkinSize available{RectWidth(room), RectHeight(room)};
        SkinSize size = page->EstimateSize(available);
        // A zero estimate means fill the room, never below 0, and the result is then clamped to
        // the page's limits. Example: room 400 wide, estimate 0, max width 300 gives 300.
        if (size.cx == 0) size.cx = std::max(0, available.cx);
        if (size.cx < page->GetMinWidth()) size.cx = page->GetMinWidth();
        if (size.cx > page->GetMaxWidth()) size.cx = page->GetMaxWidth();
        if (size.cy == 0) size.cy = std::max(0, available.cy);
        if (size.cy < page->GetMinHeight()) size.cy = page->GetMinHeight();
        if (size.cy > page->GetMaxHeight()) size.cy = page->GetMaxHeight();
        page->SetPos(PlaceInside({room.left, room.top, room.left + size.cx, room.top + size.cy}, GetPos()), false);
    }
}

void CTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"selectedid") {
        // The number is a page index; SelectItem ignores one out of range and otherwise notifies
        // "tabselect".
        SelectItem(ParseInteger(value));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

}  // namespace SkinUI
