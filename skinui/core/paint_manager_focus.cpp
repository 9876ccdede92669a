// [keyboard] of CPaintManagerUI: the Tab order, moving the focus with Tab, Shift+Tab and the arrows, the
// first control of a page or box, and the focus ring shown after keyboard use.
#include <algorithm>
#include <cmath>
#include <utility>

#include "skinui/core/control.h"
#include "skinui/core/focus_order.h"
#include "skinui/core/paint_manager.h"
#include "skinui/resources/language_table.h"

namespace SkinUI {

namespace {

// ART: a 2 px ring, white at 85 %, 2 px outside the control's outline.
constexpr double kRingWidth = 2.0;
constexpr int kRingGap = 2;
constexpr double kRingAlpha = 0.85;

struct TabStopWalk {
    SkinRect client;
    std::vector<CControlUI*> found;
};

CControlUI* collectTabStop(CControlUI* control, void* data) {
    auto* walk = static_cast<TabStopWalk*>(data);
    if ((control->GetControlFlags() & UIFLAG_TABSTOP) == 0) return nullptr;
    if (!control->IsVisible() || !control->IsEnabled()) return nullptr;
    // Pages larger than the window cut what lies outside it: nothing there can take the keyboard.
    if (!RectsMeet(control->GetPos(), walk->client)) return nullptr;
    walk->found.push_back(control);
    return nullptr;
}

CControlUI* tabLayout(CControlUI* control, void*) { return control->GetClass() == L"TabLayout" ? control : nullptr; }

bool isModifier(platform::Key key) {
    using platform::Key;
    return key == Key::Shift || key == Key::Control || key == Key::Alt || key == Key::Menu;
}

bool isInside(const CControlUI* control, const CControlUI* scope) {
    for (const CControlUI* c = control; c; c = c->GetParent()) {
        if (c == scope) return true;
    }
    return false;
}

}  // namespace

std::vector<CControlUI*> CPaintManagerUI::GetTabOrder(CControlUI* scope) {
    if (!scope) scope = root_;
    if (!scope || !window_) return {};
    TabStopWalk walk{ToSkinRect(window_->clientRect()), {}};
    scope->FindControl(collectTabStop, &walk, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
    std::vector<SkinRect> rects;
    rects.reserve(walk.found.size());
    for (CControlUI* c : walk.found) rects.push_back(c->GetPos());
    std::vector<CControlUI*> ordered;
    for (size_t index : ReadingOrder(rects, IsUiRightToLeft())) ordered.push_back(walk.found[index]);
    return ordered;
}

bool CPaintManagerUI::MoveFocus(bool forward) {
    if (updateNeeded_ && !firstLayout_) layOut();
    if (focus_ && focus_ == pendingFocusScope_) resolvePendingFocus();
    std::vector<CControlUI*> order = GetTabOrder();
    if (order.empty()) return false;
    // A control hidden with its row keeps the focus without showing it: the keyboard starts over.
    CControlUI* from = focus_ && focus_->IsVisible() && focus_->IsEnabled() ? focus_ : nullptr;
    auto at = std::find(order.begin(), order.end(), from);
    CControlUI* next = nullptr;
    if (at == order.end()) {
        // A focused page, or no usable focus: that page's, or the content's, first control forward and
        // last one backward.
        std::vector<CControlUI*> inside = GetTabOrder(from ? from : ContentScope());
        if (inside.empty()) inside = order;
        next = forward ? inside.front() : inside.back();
    } else if (forward) {
        next = std::next(at) == order.end() ? order.front() : *std::next(at);
    } else {
        next = at == order.begin() ? order.back() : *std::prev(at);
    }
    SetFocus(next);
    return focus_ == next;
}

CControlUI* CPaintManagerUI::ContentScope() const {
    if (!root_) return nullptr;
    CControlUI* pages = root_->FindControl(tabLayout, nullptr, UIFIND_VISIBLE | UIFIND_ME_FIRST);
    return pages ? pages : root_;
}

bool CPaintManagerUI::MoveFocusInGroup(bool forward) {
    if (!focus_ || !focus_->GetParent()) return false;
    std::vector<CControlUI*> group;
    for (CControlUI* c : GetTabOrder()) {
        if (c->GetParent() == focus_->GetParent()) group.push_back(c);
    }
    auto at = std::find(group.begin(), group.end(), focus_);
    if (at == group.end()) return false;
    if (forward && std::next(at) != group.end())
        SetFocus(*std::next(at));
    else if (!forward && at != group.begin())
        SetFocus(*std::prev(at));
    else
        return false;
    return true;
}

void CPaintManagerUI::FocusFirst(CControlUI* scope) {
    if (!scope || scope->GetManager() != this) return;
    pendingFocusScope_ = scope;
    // Before the first layout nothing has a place yet: the paint that lays the tree out decides.
    if (!firstLayout_) resolvePendingFocus();
}

void CPaintManagerUI::resolvePendingFocus() {
    CControlUI* scope = std::exchange(pendingFocusScope_, nullptr);
    if (!scope || (focus_ && focus_ != scope && !isInside(scope, focus_))) return;
    if (updateNeeded_ && !firstLayout_) layOut();
    std::vector<CControlUI*> order = GetTabOrder(scope);
    if (!order.empty()) SetFocus(order.front());
}

void CPaintManagerUI::SetFocusVisible(bool visible) {
    if (focusVisible_ == visible) return;
    focusVisible_ = visible;
    invalidateFocusRing();
}

SkinRect CPaintManagerUI::FocusRingRect(const CControlUI* control) const {
    const int out = kRingGap + int(kRingWidth);
    const SkinRect& r = control->GetPos();
    return {r.left - out, r.top - out, r.right + out, r.bottom + out};
}

void CPaintManagerUI::invalidateFocusRing() {
    if (focus_) Invalidate(FocusRingRect(focus_));
}

bool CPaintManagerUI::onKeyNavigation(const platform::WindowEvent& event) {
    using platform::Key;
    if (!isModifier(event.key)) SetFocusVisible(true);
    const bool plain = (event.keyState & (platform::keystate::Control | platform::keystate::Alt)) == 0;
    if (!plain) return false;
    if (event.key == Key::Tab) {
        MoveFocus((event.keyState & platform::keystate::Shift) == 0);
        return true;
    }
    if ((event.key == Key::Left || event.key == Key::Right) && focus_ && focus_->GetInterface(L"Button")) {
        // Right goes on in the reading direction, which right-to-left pages turn round.
        const bool forward = (event.key == Key::Right) != IsUiRightToLeft();
        return MoveFocusInGroup(forward);
    }
    return false;
}

void CPaintManagerUI::paintFocusRing(cairo_t* cr) {
    // A page that holds the focus until its first control takes it gets no ring.
    if (!focusVisible_ || !focus_ || !focus_->IsVisible() || !(focus_->GetControlFlags() & UIFLAG_TABSTOP)) return;
    const SkinRect& r = focus_->GetPos();
    if (IsEmptyRect(r)) return;
    // The stroke's middle line, half a width out from the gap.
    const double inset = kRingGap + kRingWidth / 2;
    const double x = r.left - inset, y = r.top - inset;
    const double w = RectWidth(r) + 2 * inset, h = RectHeight(r) + 2 * inset;
    const double radius = std::min({double(focus_->GetFocusRingRadius()) + inset, w / 2, h / 2});
    cairo_save(cr);
    cairo_new_path(cr);
    if (radius <= 0) {
        cairo_rectangle(cr, x, y, w, h);
    } else {
        cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
        cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, kRingAlpha);
    cairo_set_line_width(cr, kRingWidth);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace SkinUI
