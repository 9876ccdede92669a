/*
 * Builds a message-box button control from a ButtonInfo, setting its size, padding, font and
 * three-state background in code, and lets the box find it through the "Selection" interface.
 */
#include "ui/selection_ui.h"

namespace msg {

CSelectionUI::CSelectionUI(ButtonInfo info) : info_(std::move(info)) {
    SetText(info_.text);
    SetAttribute(L"height", L"30");
    SetAttribute(L"valign", L"vcenter");
    SetAttribute(L"textpadding", L"20,0,20,0");
    SetAttribute(L"padding", L"10,0,10,0");
    SetAttribute(L"showcursor", L"true");
    SetAttribute(L"font", L"1");
    SetAttribute(L"minwidth", L"100");
    SetAttribute(L"showhtml", L"true");
    // The normal, hot and pushed states are 20-pixel-wide slices of one image, stretched with
    // 6-pixel corners; the highlighted button uses the other image and its own text colour.
    const wchar_t* file = info_.highlighted ? L"common\\btn_bg_default.png" : L"common\\btn_bg.png";
    auto cut = [file](const wchar_t* source) {
        return std::wstring(L"file='") + file + L"' source='" + source + L"' corner='6,6,6,6'";
    };
    SetAttribute(L"normalimage", cut(L"0,0,20,28"));
    SetAttribute(L"hotimage", cut(L"20,0,40,28"));
    SetAttribute(L"pushedimage", cut(L"40,0,60,28"));
    SetTextColor(info_.highlighted ? 0xFF000000 : 0xFF17171A);
}

CSelectionUI::~CSelectionUI() = default;

void* CSelectionUI::GetInterface(std::wstring_view name) {
    if (name == L"Selection") return this;
    // Any other name goes to CButtonUI, so the control still answers as a button.
    return CButtonUI::GetInterface(name);
}

}  // namespace msg
