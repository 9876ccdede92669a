// [paint] of CPaintManagerUI: laying the tree out when it needs it, "windowinit" after the first layout,
// and painting the tree into the window's paint context (a layered window's image behind it).
#include <algorithm>

#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/core/paint_manager.h"

namespace SkinUI {

namespace {

CControlUI* needsUpdate(CControlUI* control, void*) { return control->IsUpdateNeeded() ? control : nullptr; }

// Every control is placed at most this often in one layout; a control that keeps asking is left alone.
constexpr int kMaxUpdatesPerLayout = 10000;

}  // namespace

SkinRect CPaintManagerUI::RootRect(const SkinRect& client) const {
    if (!layered_ || !root_) return client;
    SkinRect padding = root_->GetPadding();
    SkinRect r{client.left + padding.left, client.top + padding.top, client.right - padding.right,
               client.bottom - padding.bottom};
    if (root_->GetFixedWidth() > 0) r.right = std::min(r.right, r.left + root_->GetFixedWidth());
    if (root_->GetFixedHeight() > 0) r.bottom = std::min(r.bottom, r.top + root_->GetFixedHeight());
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void CPaintManagerUI::layOut() {
    updateNeeded_ = false;
    SkinRect client = ToSkinRect(window_->clientRect());
    if (IsEmptyRect(client) || !root_) return;
    const SkinRect rootRect = RootRect(client);
    if (root_->IsUpdateNeeded()) {
        root_->SetPos(rootRect, true);
    } else {
        for (int i = 0; i < kMaxUpdatesPerLayout; ++i) {
            CControlUI* control = root_->FindControl(needsUpdate, nullptr, UIFIND_VISIBLE | UIFIND_ME_FIRST);
            if (!control) break;
            CControlUI* parent = control->GetParent();
            auto* container = parent ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
            if (control->IsFloat() && container) {
                container->SetFloatPos(container->GetItemIndex(control));
            } else {
                control->SetPos(control->GetPos(), true);
            }
            if (control->IsUpdateNeeded()) {
                // A control that cannot be placed alone: lay out everything once and stop.
                root_->SetPos(rootRect, true);
                break;
            }
        }
    }
    // Clicks on a layered window's shadow belong to what lies below it.
    SkinRect area = layered_ ? root_->GetPos() : SkinRect{};
    if (area != inputArea_) {
        inputArea_ = area;
        SkinSize round = root_->GetBorderRound();
        window_->setInputArea(ToPlatformRect(area), {round.cx, round.cy});
    }
    if (firstLayout_) {
        firstLayout_ = false;
        // A window with pages opens on the first control of the page it shows, as a page shown later
        // does, unless its code chose one. Other windows wait for the first Tab.
        if (!focus_ && !pendingFocusScope_ && ContentScope() != root_) pendingFocusScope_ = ContentScope();
        SendNotify(root_, L"windowinit");
    }
}

void CPaintManagerUI::onPaint(const platform::WindowEvent& event) {
    if (updateNeeded_) layOut();
    if (pendingFocusScope_) {
        resolvePendingFocus();
        if (updateNeeded_) layOut();
    }
    cairo_t* cr = event.cairo;
    if (!cr || !root_) return;
    const SkinRect paint = ToSkinRect(event.rect);
    cairo_save(cr);
    // A layered window is pushed as a whole with its opacity, its image behind the tree.
    const bool faded = layered_ && layeredOpacity_ < 255;
    if (faded) cairo_push_group(cr);
    if (layered_ && !layeredDraw_.IsEmpty()) {
        DrawImageString(cr, this, imageTable_, ToSkinRect(window_->clientRect()), paint, layeredDraw_);
    }
    root_->DoPaint(cr, paint);
    paintFocusRing(cr);
    if (faded) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, layeredOpacity_ / 255.0);
    }
    cairo_restore(cr);
    if (IsShowUpdateRect()) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, paint.left + 0.5, paint.top + 0.5, RectWidth(paint) - 1, RectHeight(paint) - 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

}  // namespace SkinUI
