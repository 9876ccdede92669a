/*
 * Runs work on the UI thread's main loop. post counts each task under its poster's id before
 * queuing it, and onPosted, run later from the loop, checks that count, so a poster that cancelAll
 * set to -1 has its queued tasks released without running. Timers map a dispatcher id to the
 * loop's handle and the task; killTimer drops both and releases the task. initRuntime creates the
 * one dispatcher, and UiPoster and UiTimer reach it through instance(), releasing tasks themselves
 * when there is none. launchTracked keeps each async job's future in a list until a UI task
 * collects it.
 */
#include "utility/ui_dispatcher.h"

#include <atomic>
#include <list>

#include "common/log.h"
#include "common/log_record.h"
#include "platform/main_loop.h"
#include "platform/system.h"

namespace utility {
namespace {
UiDispatcher* g_dispatcher = nullptr;
}

UiDispatcher* UiDispatcher::instance() { return g_dispatcher; }

UiDispatcher::UiDispatcher() : ownerThread_(platform::currentThreadId()) {}

bool UiDispatcher::isUiThread() const { return platform::currentThreadId() == ownerThread_; }

void UiDispatcher::post(const UiPoster* poster, Runable* task) {
    if (!task) return;
    uint64_t id = poster->id();
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = pendingPosts_.find(id);
        // A poster's first post creates its count at 1; later posts add to it, and onPosted takes
        // one off per task it runs.
        if (it == pendingPosts_.end())
            pendingPosts_.emplace(id, 1);
        else
            ++it->second;
    }
    // The callback captures the poster's id rather than the poster, so onPosted looks only at the
    // count and never at a poster that may be gone.
    platform::MainLoop::post([this, id, task] { onPosted(id, task); });
}

void UiDispatcher::cancelAll(const UiPoster* poster) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = pendingPosts_.find(poster->id());
    // Only a poster that already has an entry is marked. Example: two posts give a count of 2;
    // cancelAll sets -1, and both callbacks then fail the ">= 0" test in onPosted.
    if (it != pendingPosts_.end()) it->second = -1;
}

void UiDispatcher::onPosted(uint64_t poster, Runable* task) {
    bool runIt = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = pendingPosts_.find(poster);
        if (it != pendingPosts_.end() && it->second >= 0) {
            --it->second;
            runIt = true;
        }
    }
    if (runIt) task->run();  // outside the lock: a task may post again
    // The task is released whether or not it ran, so each posted task is released once, here.
    task->release();
}

unsigned UiDispatcher::setTimer(unsigned periodMs, Runable* task) {
    NIMBARO_ASSERT_UI_THREAD();
    // The pre-increment starts ids at 1, which leaves 0 free to mean failure.
    unsigned id = ++lastTimerId_;
    uint64_t handle = platform::MainLoop::addTimer(periodMs, [this, id] { onTimer(id); });
    // On failure nothing is stored and the task stays with the caller; UiTimer::start releases it.
    if (handle == 0) return 0;
    timers_[id] = Timer{task, handle};
    return id;
}

void UiDispatcher::onTimer(unsigned id) {
    NIMBARO_ASSERT_UI_THREAD();
    auto it = timers_.find(id);
    // A timer id that killTimer has removed finds no entry, so its task is not run.
    if (it != timers_.end() && it->second.task) it->second.task->run();
}

void UiDispatcher::killTimer(unsigned id) {
    NIMBARO_ASSERT_UI_THREAD();
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // The entry is copied before erase because the iterator is invalid afterwards.
    Timer t = it->second;
    timers_.erase(it);
    platform::MainLoop::removeTimer(t.handle);
    if (t.task) t.task->release();
}

namespace {
std::atomic<uint64_t> g_lastPosterId{0};
}  // namespace

UiPoster::UiPoster() : id_(++g_lastPosterId) {}

void UiPoster::post(Runable* task) const {
    if (UiDispatcher* d = UiDispatcher::instance()) {
        d->post(this, task);
    } else if (task) {
        task->release();  // no UI thread to run it on
    }
}

void UiPoster::cancelAll() const {
    if (UiDispatcher* d = UiDispatcher::instance()) d->cancelAll(this);
}

bool UiTimer::start(unsigned periodMs, Runable* task) {
    UiDispatcher* d = UiDispatcher::instance();
    if (periodMs == 0 || !task || !d) {
        if (task) task->release();
        return false;
    }
    unsigned id = d->setTimer(periodMs, task);
    if (id == 0) {
        task->release();
        return false;
    }
    id_ = id;
    return true;
}

void UiTimer::stop() {
    if (id_ == 0) return;
    if (UiDispatcher* d = UiDispatcher::instance()) d->killTimer(id_);
    id_ = 0;
}

void initRuntime() {
    common::setLogSink(&common::writeLogRecord);
    if (!g_dispatcher) g_dispatcher = new UiDispatcher;  // lives to process end
}

const UiPoster& processPoster() {
    static UiPoster* poster = new UiPoster;
    return *poster;
}

void postToUi(std::function<void()> task) { processPoster().post(std::move(task)); }

namespace {
std::list<std::future<void>>& trackedFutures() {
    static std::list<std::future<void>> futures;  // destroyed at exit, waiting for running jobs
    return futures;
}
}  // namespace

void launchTracked(std::function<void()> job) {
    auto& futures = trackedFutures();
    auto pos = futures.emplace(futures.end());
    *pos = std::async(std::launch::async, [job = std::move(job), pos] {
        if (job) job();
        postToUi([pos] {
            if (pos->valid()) pos->wait();
            trackedFutures().erase(pos);
        });
    });
}

}  // namespace utility
