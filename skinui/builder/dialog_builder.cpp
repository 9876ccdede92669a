/*
 * Turns a markup layout into a control tree. Create loads text, a file or a resource, and build
 * then registers the root's Image, Font and Default children with the manager. It applies a root
 * "Window" element's attributes to the window and hands the root's children to buildLevel.
 * buildLevel creates each element through createControl (tag table, then factory, then callback),
 * builds its children first, links it to its parent and applies its attributes. An "Include"
 * element runs a fresh builder for each copy. Each of these builders takes a copy of the include
 * chain and shares the outermost builder's spent_ counter, so loops are refused and one budget
 * covers the whole build. failed_ makes every level return null and delete what it made that is
 * still unowned.
 */
#include "skinui/builder/dialog_builder.h"

#include <algorithm>
#include <vector>

#include "common/log.h"
#include "skinui/base/attribute_values.h"
#include "skinui/builder/control_factory.h"
#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/core/paint_manager.h"
#include "skinui/resources/resource_module.h"

namespace SkinUI {

namespace {

// One tag-table row; the tag matches ignoring letter case unless exactCase is set.
struct TagClass {
    const wchar_t* tag;
    const wchar_t* className;
    bool exactCase = false;
};

// Layout tags and the control classes they create; letter case of the tag is ignored unless marked.
constexpr TagClass kTagClasses[] = {
    {L"Control", L"CControlUI"},
    {L"Container", L"CContainerUI"},
    {L"VerticalLayout", L"CVerticalLayoutUI"},
    {L"VBox", L"CVerticalLayoutUI"},
    {L"HorizontalLayout", L"CHorizontalLayoutUI"},
    {L"HBox", L"CHorizontalLayoutUI"},
    {L"TabLayout", L"CTabLayoutUI"},
    {L"TileLayout", L"CTileLayoutUI"},
    {L"ChildLayout", L"CChildLayoutUI"},
    {L"TransBkContainer", L"CTransBkContainerUI"},
    {L"Label", L"CLabelUI"},
    {L"Text", L"CTextUI"},
    {L"Button", L"CButtonUI"},
    {L"Option", L"COptionUI"},
    {L"CheckBox", L"CCheckBoxUI"},
    {L"Edit", L"CEditUI"},
    {L"RichEdit", L"CRichEditUI"},
    {L"Progress", L"CProgressUI"},
    {L"Slider", L"CSliderUI"},
    {L"ScrollBar", L"CScrollBarUI"},
    {L"Combo", L"CComboUI"},
    {L"ComboBox", L"CComboUI"},
    {L"DateTime", L"CDateTimeUI"},
    {L"List", L"CListUI"},
    {L"ListHeader", L"CListHeaderUI"},
    {L"ListHeaderItem", L"CListHeaderItemUI"},
    {L"ListTextElement", L"CListTextElementUI"},
    {L"ListLabelElement", L"CListLabelElementUI"},
    {L"ListHBoxElement", L"CListHBoxElementUI"},
    {L"ListContainerElement", L"CListContainerElementUI"},
    {L"Tree", L"CTreeViewUI"},
    {L"TreeView", L"CTreeViewUI"},
    {L"TreeNode", L"CTreeNodeUI"},
    {L"ActiveX", L"CActiveXUI"},
    {L"WebBrowser", L"CWebBrowserUI"},
    {L"GifAnim", L"CGifAnimUI", true},
};

// The value of the last attribute whose name matches ignoring letter case; empty when none does.
std::wstring attributeIgnoreCase(const CMarkupNode& node, std::wstring_view name, bool* found = nullptr) {
    std::wstring value;
    if (found) *found = false;
    // Keeps scanning after a match, so the last matching attribute wins. found reports a match
    // even when its value is empty.
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
        if (!EqualsIgnoreCase(node.GetAttributeName(i), name)) continue;
        value = node.GetAttributeValue(i);
        if (found) *found = true;
    }
    return value;
}

bool isTag(const CMarkupNode& node, std::wstring_view tag) { return EqualsIgnoreCase(node.GetName(), tag); }

}  // namespace

CControlUI* CDialogBuilder::Create(const std::wstring& layout, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    // Cleared so that includes inside a file or text layout are read as file names, not resource
    // ids.
    resourceType_.clear();
    // Only a file name goes on the include chain; inline text has no name to repeat.
    bool isText = !layout.empty() && layout.front() == L'<';
    if (!isText) includeChain_.push_back(layout);
    bool loaded = isText ? markup_.LoadFromString(layout) : markup_.LoadFromFile(layout);
    if (!loaded) return nullptr;
    return build(callback, manager, parent);
}

CControlUI* CDialogBuilder::Create(unsigned resourceId, const std::wstring& resourceType,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) {
    resourceType_ = resourceType;
    // The same "type/name" form that include builds as its key, so a resource that includes itself
    // is recognised.
    includeChain_.push_back(resourceType + L"/" + ResourceIdName(resourceId));
    if (!markup_.LoadFromResource(resourceId, resourceType)) return nullptr;
    return build(callback, manager, parent);
}

CControlUI* CDialogBuilder::build(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) {
    callback_ = callback;
    failed_ = false;
    // Only the outermost builder resets its count. A nested builder points spent_ at the outer
    // counter and must leave it as it is.
    if (spent_ == &ownSpent_) ownSpent_ = 0;
    CMarkupNode root = markup_.GetRoot();
    if (!root.IsValid()) return nullptr;
    if (manager) {
        registerResources(root, manager);
        // Window attributes apply only when the root tag is "Window" and the manager already has a
        // window.
        if (isTag(root, L"Window") && manager->GetPaintWindow()) {
            for (int i = 0; i < root.GetAttributeCount(); ++i) {
                manager->SetWindowAttribute(root.GetAttributeName(i), root.GetAttributeValue(i));
            }
        }
    }
    // The root element is not a control itself; building starts with its children.
    CControlUI* first = buildLevel(root, parent, manager);
    // Once failed_ is set, the result is null even though a first control was made.
    return failed_ ? nullptr : first;
}

void CDialogBuilder::registerResources(const CMarkupNode& root, CPaintManagerUI* manager) {
    // Only direct children of the root are read as resources.
    for (CMarkupNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
        if (isTag(node, L"Image")) {
            std::wstring name = attributeIgnoreCase(node, L"name");
            if (name.empty()) continue;
            manager->AddImage(name, attributeIgnoreCase(node, L"restype"),
                              ParseColor(attributeIgnoreCase(node, L"mask")),
                              ParseBoolIgnoreCase(attributeIgnoreCase(node, L"shared")));
        } else if (isTag(node, L"Font")) {
            // A missing id gives -1, so the font is skipped; a missing size gives 12. For example,
            // <Font id="0" name="Arial"/> adds font 0 as Arial at size 12.
            bool hasId = false, hasSize = false;
            std::wstring idText = attributeIgnoreCase(node, L"id", &hasId);
            std::wstring sizeText = attributeIgnoreCase(node, L"size", &hasSize);
            int id = hasId ? ParseInteger(idText) : -1;
            int size = hasSize ? ParseInteger(sizeText) : 12;
            std::wstring face = attributeIgnoreCase(node, L"name");
            bool bold = ParseBoolIgnoreCase(attributeIgnoreCase(node, L"bold"));
            bool underline = ParseBoolIgnoreCase(attributeIgnoreCase(node, L"underline"));
            bool italic = ParseBoolIgnoreCase(attributeIgnoreCase(node, L"italic"));
            bool isDefault = ParseBoolIgnoreCase(attributeIgnoreCase(node, L"default"));
            bool shared = ParseBoolIgnoreCase(attributeIgnoreCase(node, L"shared"));
            if (id < 0 || face.empty()) continue;
            manager->AddFont(id, face, size, bold, underline, italic, shared);
            // A default font is also added under its id first.
            if (isDefault) manager->SetDefaultFont(face, size, bold, underline, italic, shared);
        } else if (isTag(node, L"Default")) {
            std::wstring name = attributeIgnoreCase(node, L"name");
            if (name.empty()) continue;
            manager->AddDefaultAttributeList(name, attributeIgnoreCase(node, L"value"),
                                             ParseBoolIgnoreCase(attributeIgnoreCase(node, L"shared")));
        }
    }
}

CControlUI* CDialogBuilder::buildLevel(const CMarkupNode& level, CControlUI* parent, CPaintManagerUI* manager) {
    CControlUI* first = nullptr;
    for (CMarkupNode node = level.GetChild(); node.IsValid(); node = node.GetSibling()) {
        // Resource tags are skipped at every depth, but only those directly under the root were
        // registered.
        if (isTag(node, L"Image") || isTag(node, L"Font") || isTag(node, L"Default") || isTag(node, L"MultiLanguage")) {
            continue;
        }
        // Without a parent only the first control has an owner (the caller); later ones are not made.
        if (!parent && first) continue;
        if (isTag(node, L"Include")) {
            CControlUI* included = include(node, parent, manager);
            // A failed include fails this level too.
            if (failed_) return nullptr;
            if (!parent && included) first = included;
            continue;
        }

        // Each control costs one item of the budget before it is created.
        if (!spend()) return nullptr;
        CControlUI* control = createControl(node.GetName());
        // An unknown tag is skipped together with all its children.
        if (!control) continue;

        // Children are complete before this control is linked and before its own attributes apply.
        if (node.HasChildren()) {
            // The return value is not needed: the children now belong to control.
            buildLevel(node, control, manager);
            if (failed_) {
                // The control is not linked to a parent yet, so it is deleted here.
                delete control;
                return nullptr;
            }
        }

        if (parent) {
            // Compared as exact text, so only "true" in lower case makes the control the parent's
            // cover.
            if (node.GetAttributeValue(L"cover") == L"true") {
                parent->SetCover(control);
            } else {
                // A parent that is not a container cannot take children, and the whole build
                // fails.
                auto* container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
                if (!container) {
                    delete control;
                    failed_ = true;
                    return nullptr;
                }
                // A child the container refuses is deleted and skipped; the build goes on.
                if (!container->Add(control)) {
                    delete control;
                    continue;
                }
            }
        }

        if (manager) {
            // The manager is set for a moment so that default lists and attributes can use its
            // resources. Default lists apply before the element's own attributes, so an attribute
            // on the element overrides the default.
            control->SetManager(manager, control->GetParent(), false);
            std::wstring defaults = manager->GetDefaultAttributeList(node.GetName());
            if (!defaults.empty()) control->ApplyAttributeList(defaults);
        }
        for (int i = 0; i < node.GetAttributeCount(); ++i) {
            control->SetAttribute(node.GetAttributeName(i), node.GetAttributeValue(i));
        }
        // Controls are attached for real, and initialised, when the window adopts the finished tree.
        if (manager) control->SetManager(nullptr, control->GetParent(), false);

        // The first control that survives linking is the one returned.
        if (!first) first = control;
    }
    return first;
}

CControlUI* CDialogBuilder::include(const CMarkupNode& node, CControlUI* parent, CPaintManagerUI* manager) {
    // Without a "count" attribute, one copy is made.
    int count = 1;
    std::wstring source;
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
        const std::wstring& name = node.GetAttributeName(i);
        // These attribute names match exactly, unlike those read with attributeIgnoreCase. The
        // source is cut to kMaxIncludeSource characters.
        if (name == L"count") count = ParseInteger(node.GetAttributeValue(i));
        if (name == L"source") source = node.GetAttributeValue(i).substr(0, kMaxIncludeSource);
    }
    // A missing source, or a count of zero or less, makes nothing and does not fail the build.
    if (source.empty() || count <= 0) return nullptr;

    // In a resource build, the key has the "type/name" form that the resource Create pushes.
    std::wstring key =
        resourceType_.empty() ? source : resourceType_ + L"/" + ResourceIdName(unsigned(ParseInteger(source)));
    // The chain holds the outermost layout too, so more than kMaxIncludeDepth entries, or a key
    // already on the chain, refuses the include.
    if (includeChain_.size() > size_t(kMaxIncludeDepth) ||
        std::find(includeChain_.begin(), includeChain_.end(), key) != includeChain_.end()) {
        NLOG(L"include of %s refused: it includes itself or nests too deep", source);
        return nullptr;
    }

    CControlUI* first = nullptr;
    for (int i = 0; i < count; ++i) {
        if (!spend()) break;
        // A fresh builder for each copy, with a copy of the chain and the shared counter, so each
        // copy's own includes are checked against this chain.
        CDialogBuilder builder;
        builder.includeChain_ = includeChain_;
        builder.spent_ = spent_;
        CControlUI* made = resourceType_.empty() ? builder.Create(source, callback_, manager, parent)
                                                 : builder.Create(unsigned(ParseInteger(source)), resourceType_,
                                                                  callback_, manager, parent);
        // The nested builder's failed_ is not read. Only the shared counter passing the budget
        // fails this build; a nested build that fails for another reason just yields null here.
        if (*spent_ > kMaxBuildItems) failed_ = true;
        // With a parent, made is already linked and owned by it.
        if (parent || !made) continue;
        if (first || failed_) {
            delete made;  // nothing would own it
        } else {
            first = made;
        }
    }
    // On failure the kept first control is deleted, since the caller gets null.
    if (failed_) {
        delete first;
        return nullptr;
    }
    return first;
}

// With kMaxBuildItems 20000, a count of 19999 becomes 20000 and passes. A count of 20000 becomes
// 20001, logs once and fails. Any later call sees more than 20000 and fails without logging.
bool CDialogBuilder::spend() {
    if (*spent_ > kMaxBuildItems) {
        failed_ = true;
        return false;
    }
    if (++*spent_ <= kMaxBuildItems) return true;
    NLOG(L"layout refused: more than %d controls and includes", kMaxBuildItems);
    failed_ = true;
    return false;
}

// Rows are searched in table order, and the first row whose tag matches decides. Only "GifAnim"
// must match exactly.
CControlUI* CDialogBuilder::createControl(const std::wstring& tag) {
    for (const TagClass& entry : kTagClasses) {
        bool match = entry.exactCase ? tag == entry.tag : EqualsIgnoreCase(tag, entry.tag);
        if (!match) continue;
        if (CControlUI* control = CControlFactory::Instance().Create(entry.className)) return control;
        // For example, "Slider" names CSliderUI, which the factory's constructor does not
        // register, so the callback is asked.
        break;  // a class not registered yet: the callback may still know the tag
    }
    return callback_ ? callback_->CreateControl(tag) : nullptr;
}

}  // namespace SkinUI
