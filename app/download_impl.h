#pragma once
// The application object: refuses a second instance, prepares the model and the toolkit, shows the main
// window and answers the messages of later starts. Lives on main's stack; UI thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "utility/window_ipc.h"

class SilentInstaller;

// Why no analytics event may be sent: "DO_NOT_TRACK=1" when the environment's DO_NOT_TRACK is set (and not
// "0"), "analytics=0" from the command line; empty when events are sent as usual.
std::wstring analyticsOptOut(const std::optional<std::string>& doNotTrack, const wchar_t* commandLine);

class DownloadImpl : public utility::IWindowIPCHandle {
public:
    DownloadImpl();
    ~DownloadImpl();
    DownloadImpl(const DownloadImpl&) = delete;
    DownloadImpl& operator=(const DownloadImpl&) = delete;

    // False when another instance already runs (the caller then exits at once). `skinOverrides`: a "skin"
    // folder beside the executable replaces the embedded skin's files (builds for developing skins only).
    bool entrance(const std::wstring& commandLine, bool skinOverrides = false);
    // Creates the main window on first call; shows and raises it on every call.
    void showMainFrame();
    // Returns 0. Logs the message; 11123 shows the main window, everything else is ignored.
    int onHandleWindowIPC(unsigned message, uintptr_t wParam, intptr_t lParam) override;
    // Stops the silent run and the model, sends the last analytics events and cleans up after the message
    // loop; every worker and transfer has ended when it returns. Once.
    void exitCleanup();
    // The process's exit code: 0, or a silent run's outcome.
    int exitCode() const;

private:
    // How long the window's first frame may take before the network starts without it.
    static constexpr uint32_t kFirstFrameWaitMs = 1000;
    // Sends the start event and starts the configuration fetch, once: at the main window's first frame.
    void startNetwork();

    utility::WindowIPC ipc_;
    bool silent_ = false;
    bool networkStarted_ = false;
    uint64_t firstFrameFallback_ = 0;
    std::unique_ptr<SilentInstaller> silentRun_;
};
