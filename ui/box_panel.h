#pragma once
#include "skinui/core/paint_manager.h"

namespace ui {

// The boxes' panel is drawn with rounded corners (radius 8). Without a compositor the window is cut to
// the panel, and a square cut would show the desktop theme's background in those corners.
inline void roundBoxPanel(SkinUI::CPaintManagerUI& pm) {
    if (SkinUI::CControlUI* root = pm.FindControl(L"rootLayout")) root->SetBorderRound({16, 16});
}

}  // namespace ui
