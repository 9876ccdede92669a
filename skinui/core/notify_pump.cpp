/*
 * NotifyPump first offers a notification to registered sub-pumps whose name matches its
 * virtual-window name. It then falls back to LoopDispatch, which walks this object's map chain
 * from the most derived map. In each map it picks one entry and calls it through that signature's
 * static trampoline.
 */
#include "skinui/core/notify_pump.h"

#include "skinui/base/attribute_values.h"
#include "skinui/core/control.h"

namespace SkinUI {

namespace {
const NotifyMapEntry kNoEntries[] = {NotifyMapEntry{}};
}  // namespace

// The root map has no base and a table holding only an End entry, so the chain walk always stops
// here with nothing dispatched.
const NotifyMap CNotifyPump::notifyMap_ = {nullptr, kNoEntries};

bool CNotifyPump::AddVirtualWnd(const std::wstring& name, CNotifyPump* pump) {
    if (name.empty() || !pump) return false;
    // try_emplace leaves an existing registration untouched, so a duplicate name returns false.
    return virtualWnds_.try_emplace(name, pump).second;
}

bool CNotifyPump::RemoveVirtualWnd(const std::wstring& name) { return virtualWnds_.erase(name) > 0; }

void CNotifyPump::NotifyPump(TNotifyMsg& msg) {
    if (!msg.sVirtualWnd.empty()) {
        for (auto& [name, pump] : virtualWnds_) {
            // Names are compared ignoring letter case, although the map is keyed exactly. A
            // matching pump that handles nothing lets the search go on, and this object's own maps
            // run last.
            if (EqualsIgnoreCase(name, msg.sVirtualWnd) && pump->LoopDispatch(msg)) return;
        }
    }
    LoopDispatch(msg);
}

bool CNotifyPump::LoopDispatch(TNotifyMsg& msg) {
    // A message without a sender only matches entries whose control name is empty.
    std::wstring sender = msg.pSender ? msg.pSender->GetName() : std::wstring();
    for (const NotifyMap* map = GetMessageMap(); map; map = map->base) {
        const NotifyMapEntry* chosen = nullptr;
        for (const NotifyMapEntry* e = map->entries; e && e->signature != NotifySignature::End; ++e) {
            if (e->type != msg.sType) continue;
            if (!e->control.empty()) {
                if (e->control == sender) {
                    chosen = e;
                    break;
                }
                continue;
            }
            chosen = e;  // any control: the last such entry is the fallback
        }
        // A map with no matching entry defers to its base; for example, a derived map without
        // "click" lets the base map's "click" entry run.
        if (!chosen) continue;
        if (chosen->signature == NotifySignature::Values && chosen->values) {
            chosen->values(this, msg.wParam, msg.lParam);
        } else if (chosen->signature == NotifySignature::Message && chosen->message) {
            chosen->message(this, msg);
        }
        return true;
    }
    return false;
}

}  // namespace SkinUI
