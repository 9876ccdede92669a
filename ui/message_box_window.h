#pragma once
// msg::MessageBoxWindow: the general skinned box (icon, title, text, buttons made in code). Modeless: it
// disables its owner while it is open and enables it again however it closes. Deletes itself when its
// window is gone. UI thread.
#include <functional>
#include <string>

#include "skinui/builder/window_impl_base.h"
#include "ui/message_box.h"

namespace msg {

class MessageBoxWindow : public SkinUI::WindowImplBase, public IMessageBox {
public:
    // Disables `owner` (may be null) at once.
    MessageBoxWindow(platform::Window* owner, std::wstring layoutPath);
    ~MessageBoxWindow() override;

    void SetIcon(const std::wstring& path) override;
    void SetTitle(const std::wstring& text) override;
    void SetContent(const std::wstring& text) override;
    void SetCloseCallback(std::function<void()> action) override;
    void AddButton(const ButtonInfo& info) override;

    void Notify(SkinUI::TNotifyMsg& msg) override;

    const std::wstring& content() const { return content_; }

    // Closes at once every box over `owner`, which is going away (as owned windows go with their owner).
    static void closeOwnedBy(platform::Window* owner);

protected:
    std::wstring_view GetWindowClassName() const override { return L"MessageBoxWindow"; }
    unsigned GetClassStyle() const override { return 3; }
    void OnFinalMessage(platform::Window* window) override;
    void InitWindow() override;
    std::wstring GetSkinFolder() override { return L""; }
    std::wstring GetSkinFile() override { return layoutPath_; }
    intptr_t OnClose(const platform::WindowEvent& event, bool& handled) override;

private:
    void enableOwner();
    void growToFit(SkinUI::CControlUI* label);

    std::function<void()> closeAction_;
    std::wstring content_;
    platform::Window* owner_;
    std::wstring layoutPath_;
};

}  // namespace msg
