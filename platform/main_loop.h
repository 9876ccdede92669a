#pragma once
// The UI thread's event loop. It is the GLib main context of the process; whichever thread runs it is the
// UI thread. Posting is safe from any thread; timers and runs belong to the UI thread.
#include <cassert>
#include <cstdint>
#include <functional>

namespace platform {

class MainLoop {
public:
    // Queues `task` to run on the UI thread, after every task queued before it. Any thread.
    static void post(std::function<void()> task);

    // A repeating timer on the UI thread. Returns a handle (never 0), or 0 on failure. UI thread.
    static uint64_t addTimer(uint32_t periodMs, std::function<void()> tick);
    // Removes a timer; unknown handles are ignored. The tick function is destroyed at once. UI thread.
    static void removeTimer(uint64_t handle);

    // Runs until quit() (or a termination signal, see below). Nested runs are allowed; quit ends the innermost.
    static void run();
    // Ends the innermost run(); from any thread. A quit with no run() active ends the next run() at once.
    static void quit();

    // Makes SIGINT and SIGTERM behave like quit(). UI thread, once.
    static void quitOnTerminationSignals();

    // Runs pending work until `done` is true or `timeoutMs` passed; returns done(). For tests and
    // modal waits on the UI thread.
    static bool runUntil(const std::function<bool()>& done, uint32_t timeoutMs);

    // Runs whatever is ready without blocking. UI thread.
    static void drain();

    // True on the UI thread: the first thread that ran the loop or armed a timer (any thread before that).
    static bool isUiThread();
};

}  // namespace platform

// Objects of the UI live on the UI thread; debug builds check it where work enters them.
#define NIMBARO_ASSERT_UI_THREAD() assert(::platform::MainLoop::isUiThread() && "UI object used off the UI thread")
