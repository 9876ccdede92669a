#pragma once
// The installer's own message boxes: what a button is, and what a box offers to the code that fills it.
#include <functional>
#include <string>

namespace msg {

struct ButtonInfo {
    std::wstring text;
    std::function<void()> action;  // may be empty
    bool highlighted = false;      // the yellow button; otherwise the light one
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // The icon image of "msgiconimage"; an empty path hides it and widens the text to 340.
    virtual void SetIcon(const std::wstring& path) = 0;
    virtual void SetTitle(const std::wstring& text) = 0;
    // Centred, multi-line text with inline tags; remembered as the box's content.
    virtual void SetContent(const std::wstring& text) = 0;
    // Run when the title bar's close button is clicked.
    virtual void SetCloseCallback(std::function<void()> action) = 0;
    // A button in "bottombar", just before its last child (the trailing spacer).
    virtual void AddButton(const ButtonInfo& info) = 0;
};

}  // namespace msg
