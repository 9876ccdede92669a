// [tree] of CPaintManagerUI: the window, the control tree and its name table, updates, delayed cleanup,
// option groups and the process-wide manager list.
#include <algorithm>

#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/core/paint_manager.h"

namespace SkinUI {

namespace {

// A function-local static, so the list exists before any manager registers, whatever the order in
// which globals are initialised.
std::vector<CPaintManagerUI*>& managers() {
    static std::vector<CPaintManagerUI*> list;
    return list;
}

// Registers every named control; returns null so that the walk visits the whole tree. A control visited
// later replaces an earlier one of the same name.
CControlUI* registerName(CControlUI* control, void* data) {
    auto* names = static_cast<std::unordered_map<std::wstring, CControlUI*>*>(data);
    std::wstring name = control->GetName();
    if (!name.empty()) (*names)[name] = control;
    return nullptr;
}

CControlUI* collect(CControlUI* control, void* data) {
    static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
    return nullptr;
}

CControlUI* findByName(CControlUI* control, void* data) {
    return control->GetName() == *static_cast<const std::wstring*>(data) ? control : nullptr;
}

// Accepts the first control the walk offers; the flags and the point passed by FindControl(point)
// decide which controls are offered.
CControlUI* findAtPoint(CControlUI* control, void*) { return control; }

// Refuses null and duplicates, so each manager, cleanup control and option-group member appears
// once.
template <typename T>
bool addOnce(std::vector<T*>& list, T* item) {
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
    list.push_back(item);
    return true;
}

template <typename T>
bool removeFrom(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() = default;

// Timers are killed before the tree they point into is deleted, and the manager leaves the
// process-wide list last.
CPaintManagerUI::~CPaintManagerUI() {
    RemoveAllTimers();
    deleteTree();
    removeFrom(managers(), this);
}

void CPaintManagerUI::deleteTree() {
    // The raw pointers into the tree are cleared before anything is deleted, and notifications
    // that name tree controls are dropped.
    focus_ = eventHover_ = eventClick_ = eventKey_ = nullptr;
    asyncNotify_.clear();
    delivering_.clear();
    std::vector<CControlUI*> cleanup;
    // The loop runs over a local copy, so delayedCleanup_ can change during the deletions without
    // invalidating it.
    cleanup.swap(delayedCleanup_);
    for (CControlUI* control : cleanup) delete control;
    CControlUI* root = root_;
    // root_ is nulled before the delete, so code reached during deletion sees no tree.
    root_ = nullptr;
    delete root;
    names_.clear();
}

void CPaintManagerUI::Init(platform::Window* window) {
    window_ = window;
    // Reset on each binding, so a post made for an earlier window does not count.
    asyncPosted_ = false;
    if (window) {
        addOnce(managers(), this);
    } else {
        removeFrom(managers(), this);
    }
}

const std::vector<CPaintManagerUI*>& CPaintManagerUI::GetPaintManagers() { return managers(); }

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root) return false;
    // The focus is removed while the old tree still exists, so the old focus receives its
    // kill-focus events before deleteTree.
    SetFocus(nullptr);
    eventHover_ = eventClick_ = eventKey_ = nullptr;
    pendingFocusScope_ = nullptr;
    if (root_) deleteTree();
    root_ = root;
    updateNeeded_ = true;
    firstLayout_ = true;
    InitControls(root, nullptr);
    return true;
}

void CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control) return;
    // Without an explicit parent, the control keeps the parent it already has; AttachDialog passes
    // null for the root.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    // Names are added but never cleared here, so initialising a subtree again overwrites entries
    // of the same name.
    control->FindControl(registerName, &names_, UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(platform::Point point) const {
    if (!root_) return nullptr;
    return root_->FindControl(findAtPoint, &point, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const std::wstring& name) const {
    if (!parent) return nullptr;
    // findByName only reads the name; the cast merely fits the void* callback slot.
    return parent->FindControl(findByName, const_cast<std::wstring*>(&name), UIFIND_ME_FIRST);
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (!control) return;
    if (control == focus_) focus_ = nullptr;
    if (control == pendingFocusScope_) pendingFocusScope_ = nullptr;
    if (control == eventHover_) eventHover_ = nullptr;
    if (control == eventClick_) eventClick_ = nullptr;
    if (control == eventKey_) eventKey_ = nullptr;
    KillTimer(control);
    // Erases every entry pointing at the control, whatever name key it sits under.
    for (auto it = names_.begin(); it != names_.end();) {
        it = it->second == control ? names_.erase(it) : std::next(it);
    }
    auto fromIt = [control](const TNotifyMsg& msg) { return msg.pSender == control; };
    // Both the waiting queue and the batch being delivered are filtered, so no queued notification
    // reaches a deleted sender.
    std::erase_if(asyncNotify_, fromIt);
    std::erase_if(delivering_, fromIt);
    for (auto& [group, members] : optionGroups_) std::erase(members, control);
    // Keeps deleteTree from deleting this control a second time.
    std::erase(delayedCleanup_, control);
}

void CPaintManagerUI::ForgetControlTree(CControlUI* control) {
    if (!control) return;
    std::vector<CControlUI*> all;
    // UIFIND_ALL visits every control under `control`, so none keeps stale entries once the
    // subtree leaves.
    control->FindControl(collect, &all, UIFIND_ALL);
    for (CControlUI* c : all) ReapObjects(c);
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
    if (!control) return;
    // The control is detached and a drain posted, so deletion waits until the notification queue
    // is drained.
    control->SetManager(this, nullptr, false);
    addOnce(delayedCleanup_, control);
    postAsyncNotify();
}

void CPaintManagerUI::Invalidate() {
    if (window_) window_->invalidate();
}

void CPaintManagerUI::Invalidate(const SkinRect& rect) {
    if (window_) window_->invalidate(ToPlatformRect(rect));
}

bool CPaintManagerUI::AddOptionGroup(const std::wstring& group, CControlUI* control) {
    // operator[] creates the group on first use; a null control still leaves an empty group behind
    // and returns false.
    return addOnce(optionGroups_[group], control);
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const std::wstring& group) const {
    auto it = optionGroups_.find(group);
    return it == optionGroups_.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::wstring& group, CControlUI* control) {
    auto it = optionGroups_.find(group);
    if (it == optionGroups_.end()) return;
    std::erase(it->second, control);
    // Empty groups are dropped, so GetOptionGroup returns null for them.
    if (it->second.empty()) optionGroups_.erase(it);
}

void CPaintManagerUI::SetLayered(bool layered) {
    // Without a window nothing changes, not even the flag.
    if (!window_) return;
    layered_ = layered;
    window_->setTranslucent(layered);
    if (root_) root_->NeedUpdate();
    Invalidate();
}

void CPaintManagerUI::SetOpacity(int opacity) {
    // Clamped to a byte: 300 stores 255 and -5 stores 0. GetOpacity reports the stored value even
    // when there is no window.
    opacity_ = std::clamp(opacity, 0, 255);
    if (window_) window_->setOpacity(uint8_t(opacity_));
}

}  // namespace SkinUI
