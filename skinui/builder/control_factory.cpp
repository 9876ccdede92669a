/*
 * Keeps a map from class names to creator functions, through which controls are made by name. The
 * private constructor fills in the toolkit's classes, and Instance holds the one function-local
 * static. The registry therefore exists, already filled, from the first call to Instance. Register
 * replaces an entry and Unregister removes one, each handing back the old creator. Create and
 * IsRegistered treat a missing name and an empty creator the same way.
 */
#include "skinui/builder/control_factory.h"

#include <utility>

#include "skinui/controls/button.h"
#include "skinui/controls/combo.h"
#include "skinui/controls/edit.h"
#include "skinui/controls/label.h"
#include "skinui/controls/list_element.h"
#include "skinui/controls/progress.h"
#include "skinui/controls/rich_edit.h"
#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/core/scroll_bar.h"
#include "skinui/layout/horizontal_layout.h"
#include "skinui/layout/tab_layout.h"
#include "skinui/layout/vertical_layout.h"

namespace SkinUI {

namespace {

// Each creator returns a new heap control that its caller owns.
template <typename T>
CControlUI* make() {
    return new T();
}

}  // namespace

CControlFactory::CControlFactory() {
    // The toolkit's own classes; each control class adds its line here.
    Register(L"CControlUI", make<CControlUI>);
    Register(L"CContainerUI", make<CContainerUI>);
    Register(L"CVerticalLayoutUI", make<CVerticalLayoutUI>);
    Register(L"CHorizontalLayoutUI", make<CHorizontalLayoutUI>);
    Register(L"CTabLayoutUI", make<CTabLayoutUI>);
    Register(L"CScrollBarUI", make<CScrollBarUI>);
    Register(L"CLabelUI", make<CLabelUI>);
    Register(L"CTextUI", make<CTextUI>);
    Register(L"CButtonUI", make<CButtonUI>);
    Register(L"COptionUI", make<COptionUI>);
    Register(L"CCheckBoxUI", make<CCheckBoxUI>);
    Register(L"CProgressUI", make<CProgressUI>);
    Register(L"CEditUI", make<CEditUI>);
    Register(L"CComboUI", make<CComboUI>);
    Register(L"CListLabelElementUI", make<CListLabelElementUI>);
    Register(L"CRichEditUI", make<CRichEditUI>);
}

CControlFactory& CControlFactory::Instance() {
    static CControlFactory factory;
    return factory;
}

CControlFactory::Creator CControlFactory::Register(const std::wstring& className, Creator creator) {
    // operator[] inserts an empty creator for a new name, so the exchange then returns an empty
    // Creator.
    Creator& slot = creators_[className];
    // Registering an empty creator keeps the name in the map, but Create and IsRegistered then
    // treat it as unknown.
    return std::exchange(slot, std::move(creator));
}

CControlFactory::Creator CControlFactory::Unregister(const std::wstring& className) {
    auto it = creators_.find(className);
    // An unknown name gives back an empty creator.
    if (it == creators_.end()) return {};
    Creator old = std::move(it->second);
    creators_.erase(it);
    return old;
}

CControlUI* CControlFactory::Create(const std::wstring& className) const {
    auto it = creators_.find(className);
    // Testing the creator first avoids calling an empty std::function, which would throw
    // bad_function_call.
    return (it == creators_.end() || !it->second) ? nullptr : it->second();
}

bool CControlFactory::IsRegistered(const std::wstring& className) const {
    auto it = creators_.find(className);
    // True only when the name has a non-empty creator.
    return it != creators_.end() && it->second;
}

}  // namespace SkinUI
