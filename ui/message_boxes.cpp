/*
 * Opens the installer's skinned message boxes. showMessage and showChoice pack their buttons into
 * a list for showBox. showBox refuses any content already in shownContents, then creates, centres
 * and shows a MessageBoxWindow, and only then fills in its icon, title, text and buttons.
 */
#include "ui/message_boxes.h"

#include <map>
#include <vector>

#include "platform/main_loop.h"
#include "skinui/resources/language_table.h"
#include "ui/message_box_window.h"

namespace msg {

namespace {

constexpr uint32_t kBoxStyle = 0x80880000;  // pop-up, border, system menu
constexpr uint32_t kBoxExStyle = 0x88;      // top-most, kept off the taskbar

void showBox(platform::Window* owner, const std::vector<ButtonInfo>& buttons, const std::wstring& title,
             const std::wstring& content) {
    NIMBARO_ASSERT_UI_THREAD();
    std::wstring icon = iconPath(2);
    // insert returns false when the content is already present, so a duplicate returns here before
    // any window is made and before the owner is disabled.
    if (!shownContents().insert(content).second) return;
    auto* box = new MessageBoxWindow(owner, L"common/xml_messagebox.xml");
    // A layout that cannot be built ends the process inside Create (the toolkit's load failure); a null
    // result otherwise means the box is already gone.
    if (!box->Create(owner, L"", kBoxStyle, kBoxExStyle)) return;
    box->CenterWindow();
    box->ShowWindow(true, true);
    box->SetIcon(icon);
    box->SetTitle(title);
    box->SetContent(content);
    // Buttons are added in list order, so showChoice's left button comes first.
    for (const ButtonInfo& button : buttons) box->AddButton(button);
}

}  // namespace

std::set<std::wstring>& shownContents() {
    static std::set<std::wstring> contents;
    return contents;
}

std::wstring iconPath(int kind) {
    // Kinds 0 to 2 share one image; any other kind, such as -1 or 4, yields an empty path.
    static const std::map<int, std::wstring> icons = {
        {0, L"common/msg_noice48.png"},
        {1, L"common/msg_noice48.png"},
        {2, L"common/msg_noice48.png"},
        {3, L"common/msg_ok48.png"},
    };
    auto it = icons.find(kind);
    return it == icons.end() ? std::wstring() : it->second;
}

ButtonInfo confirmButton(std::function<void()> action) {
    // The label comes from the language table's "confirm" entry, and true makes it the highlighted
    // button.
    return ButtonInfo{SkinUI::getText("confirm"), std::move(action), true};
}

void showMessage(platform::Window* owner, const ButtonInfo& button, const std::wstring& title,
                 const std::wstring& content) {
    showBox(owner, {button}, title, content);
}

void showChoice(platform::Window* owner, const ButtonInfo& left, const ButtonInfo& right, const std::wstring& title,
                const std::wstring& content) {
    showBox(owner, {left, right}, title, content);
}

}  // namespace msg
