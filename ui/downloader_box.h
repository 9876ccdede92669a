#pragma once
// DownloaderBox: the exit confirmation shown when the user closes the main window outside a download.
// "Yes" reports the cancellation and ends the installer; "No", its close button and Escape close the box
// and give the main window back. At most one is open. Deletes itself when its window is gone. UI thread.
#include <functional>
#include <string>

#include "skinui/builder/window_impl_base.h"

class DownloaderModel;

class DownloaderBox : public SkinUI::WindowImplBase {
public:
    DownloaderBox(platform::Window* owner, DownloaderModel& model);
    ~DownloaderBox() override;

    // Run when the box's window is gone.
    std::function<void()> onClosed;

    // The box open now, or null.
    static DownloaderBox* current();
    // Closes at once the box over `owner`, which is going away.
    static void closeOwnedBy(platform::Window* owner);

protected:
    std::wstring_view GetWindowClassName() const override { return L"box"; }
    unsigned GetClassStyle() const override { return 3; }
    void OnFinalMessage(platform::Window* window) override;
    std::wstring GetSkinFolder() override { return L""; }
    std::wstring GetSkinFile() override { return L"downloaderbox.xml"; }
    void InitWindow() override;

private:
    friend void showExitConfirm(platform::Window* owner, DownloaderModel& model);
    void onConfirmExit(SkinUI::TNotifyMsg& msg);
    void onCloseBox(SkinUI::TNotifyMsg& msg);

    platform::Window* owner_;
    DownloaderModel& model_;

    SKINUI_DECLARE_NOTIFY_MAP()
};

// Opens the exit confirmation over the main window `owner` (closing one still open first).
void showExitConfirm(platform::Window* owner, DownloaderModel& model);
