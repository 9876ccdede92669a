#include "skinui/controls/combo_wnd.h"

#include "skinui/controls/combo.h"
#include "skinui/layout/vertical_layout.h"

namespace SkinUI {

CComboWnd::CComboWnd(CComboUI* owner) : owner_(owner), info_(owner->GetListInfo()) {}

CComboWnd::~CComboWnd() {
    // Set before destroy() so that OnFinalMessage, if it runs from within it, skips its own
    // delete.
    deleting_ = true;
    // While the manager and this class are still there to hear it.
    if (GetHWND()) GetHWND()->destroy();
}

bool CComboWnd::Open(const platform::Rect& bounds) {
    CPaintManagerUI* manager = owner_ ? owner_->GetManager() : nullptr;
    platform::Window* ownerWindow = manager ? manager->GetPaintWindow() : nullptr;
    if (!ownerWindow) return false;
    if (!Create(ownerWindow, L"", wndstyle::kPopup, wndstyle::kExToolWindow | wndstyle::kExTopMost, bounds)) {
        return false;
    }
    ShowWindow(true, true);
    return true;
}

int CComboWnd::GetCurSel() const { return owner_ ? owner_->GetCurSel() : -1; }

bool CComboWnd::SelectItem(int index, bool takeFocus) {
    CComboUI* owner = owner_;
    if (!owner) return false;
    Close();
    return owner->SelectItem(index, takeFocus);
}

void CComboWnd::Rebuild() {
    if (!list_ || !owner_) return;
    info_ = owner_->GetListInfo();
    list_->RemoveAll();
    for (int i = 0; i < owner_->GetCount(); ++i) {
        CControlUI* item = owner_->GetItemAt(i);
        auto* shown = new CListLabelElementUI();
        shown->SetOwner(this);
        shown->SetIndex(i);
        shown->SetName(item->GetName());
        shown->SetText(item->GetText());
        shown->SetToolTip(item->GetToolTip());
        shown->SetEnabled(item->IsEnabled());
        // The item's own flag is copied rather than its effective visibility, since the items
        // themselves are never shown inside the combo.
        shown->SetVisible(item->IsOwnVisible());
        shown->SetFixedHeight(item->GetFixedHeight());
        if (auto* label = static_cast<CLabelUI*>(item->GetInterface(L"Label"))) {
            shown->SetFont(label->GetFont());
            shown->SetTextColor(label->GetTextColor());
            shown->SetDisabledTextColor(label->GetDisabledTextColor());
            shown->SetShowHtml(label->IsShowHtml());
        }
        list_->Add(shown);
    }
    SyncSelection();
}

void CComboWnd::SyncSelection() {
    if (!list_) return;
    int selected = GetCurSel();
    CListLabelElementUI* shownSelected = nullptr;
    for (int i = 0; i < list_->GetCount(); ++i) {
        auto* shown = static_cast<CListLabelElementUI*>(list_->GetItemAt(i)->GetInterface(L"ListItem"));
        if (!shown) continue;
        shown->Select(shown->GetIndex() == selected);
        if (shown->GetIndex() == selected) shownSelected = shown;
    }
    // Scrolled into view once laid out; before the first layout the list starts at the top.
    if (!shownSelected || IsEmptyRect(shownSelected->GetPos()) || !list_->GetVerticalScrollBar()) return;
    const SkinRect item = shownSelected->GetPos();
    const SkinRect& box = list_->GetPos();
    SkinSize pos = list_->GetScrollPos();
    // Example: list box bottom 200, item bottom 230 gives a scroll down by 30; item top 90 above
    // box top 100 gives a scroll up by 10; an item fully inside returns without scrolling.
    if (item.bottom > box.bottom)
        pos.cy += item.bottom - box.bottom;
    else if (item.top < box.top)
        pos.cy -= box.top - item.top;
    else
        return;
    list_->SetScrollPos(pos);
}

intptr_t CComboWnd::HandleMessage(const platform::WindowEvent& event, bool& handled) {
    using platform::Key;
    using platform::Message;
    // Handled ahead of the switch: the list is made only here, so list_ stays null and Rebuild
    // does nothing until the window exists.
    if (event.message == uimsg::kCreate) {
        handled = true;
        pm_.Init(GetHWND());
        // The items are drawn with the combo's window fonts.
        if (CPaintManagerUI* manager = owner_ ? owner_->GetManager() : nullptr) {
            const TFontInfo& font = manager->GetDefaultFontInfo();
            pm_.SetDefaultFont(font.face, font.size, font.bold, font.underline, font.italic, false);
            if (const TFontInfo* item = manager->GetFont(info_.font)) {
                pm_.AddFont(info_.font, item->face, item->size, item->bold, item->underline, item->italic, false);
            }
        }
        list_ = new CVerticalLayoutUI();
        list_->SetBkColor(0xFFFFFFFF);
        list_->SetBorderColor(0xFF808080);
        list_->SetBorderSize(1);
        list_->SetInset({1, 1, 1, 1});
        pm_.AttachDialog(list_);
        list_->EnableScrollBar(true, false);
        // Applied after the defaults above, so the combo's "dropbox" attributes can override the
        // colours, border and inset.
        if (owner_) list_->ApplyAttributeList(owner_->GetDropBoxAttributeList());
        Rebuild();
        return 0;
    }
    switch (event.message) {
        case Message::KillFocus:
            // A click elsewhere on the desktop.
            Close();
            break;
        // Recorded while the window still exists, so OnFinalMessage gives the focus back only when
        // the popup held it.
        case Message::Destroy: hadFocus_ = GetHWND() && GetHWND()->hasFocus(); break;
        case Message::KeyDown:
            if (event.key == Key::Escape || event.key == Key::Return) {
                Close();
                handled = true;
                return 0;
            }
            if ((event.key == Key::Up || event.key == Key::Down) && owner_) {
                // When no selectable item lies that way, -1 leaves the selection as it is; the key
                // is consumed either way.
                int next = owner_->nextSelectable(owner_->GetCurSel(), event.key == Key::Up ? -1 : 1);
                if (next >= 0) owner_->SelectItem(next);
                handled = true;
                return 0;
            }
            break;
        default: break;
    }
    intptr_t result = 0;
    if (pm_.MessageHandler(event, result)) {
        handled = true;
        return result;
    }
    return CWindowWnd::HandleMessage(event, handled);
}

void CComboWnd::OnFinalMessage(platform::Window*) {
    pm_.ReapObjects(pm_.GetRoot());
    pm_.RemoveAllTimers();
    pm_.Init(nullptr);
    CComboUI* owner = owner_;
    // Cleared before the combo is told, so from here GetCurSel gives -1 and SelectItem gives false
    // on this object.
    owner_ = nullptr;
    if (owner) {
        owner->dropDownClosed(this);
        // The focus goes back where it came from, unless the user took it elsewhere.
        CPaintManagerUI* manager = owner->GetManager();
        if (hadFocus_ && manager && manager->GetPaintWindow()) manager->GetPaintWindow()->focus();
    }
    // While the destructor runs, deleting is the combo's job; otherwise the popup frees itself.
    if (!deleting_) delete this;
}

}  // namespace SkinUI
