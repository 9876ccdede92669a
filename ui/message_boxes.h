#pragma once
// How the installer shows its own messages: a skinned box over its owner with the notice icon, a title, a
// text and one or two buttons. The same text is never shown twice at the same time. UI thread.
#include <set>
#include <string>

#include "ui/message_box.h"

namespace platform {
class Window;
}

namespace msg {

// The contents of the boxes open now.
std::set<std::wstring>& shownContents();

// 0, 1, 2: the notice icon; 3: the success icon; otherwise "".
std::wstring iconPath(int kind);

// The "confirm" button (highlighted) with `action`.
ButtonInfo confirmButton(std::function<void()> action = {});

// Opens a box over `owner` (disabled while the box is open). Nothing happens when a box with the same
// content is open.
void showMessage(platform::Window* owner, const ButtonInfo& button, const std::wstring& title,
                 const std::wstring& content);
void showChoice(platform::Window* owner, const ButtonInfo& left, const ButtonInfo& right, const std::wstring& title,
                const std::wstring& content);

}  // namespace msg
