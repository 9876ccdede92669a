/*
 * Queues milestone events and posts them as Measurement Protocol JSON through the injected poster,
 * one at a time on a detached worker thread, or at once on the caller's thread. The reporter and
 * its worker share one State behind a shared_ptr and a single mutex. sendEvent starts the worker
 * on first use, and the worker builds the client id from hardware addresses before taking each
 * event. shutdown refuses new events, lets the worker drain the queue within a budget, then raises
 * the abort flag and waits for the worker to end.
 */
#include "net/analytics_reporter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "common/log.h"
#include "platform/network_adapters.h"
#include "utility/md5.h"
#include "utility/text_codec.h"

namespace net {

// Everything the worker touches; the worker holds its own shared_ptr to it, so it outlives the
// reporter while the worker finishes.
struct AnalyticsReporter::State {
    EventPoster poster;
    std::wstring host;
    AddressSource addresses = &platform::networkHardwareAddresses;
    std::atomic<bool> abort{false};  // read by a running post

    std::mutex lock;  // guards everything below
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool stopRequested = false;
    bool sending = false;
    bool workerRunning = false;
    bool disabled = false;
    bool optedOut = false;
    bool shutDown = false;
    std::wstring clientId;
    std::wstring measurementId;
    std::wstring apiSecret;

    // The id is computed outside the lock because the address source may be slow; when no usable
    // address exists the id stays empty and the computation repeats before every event.
    void ensureClientId() {
        {
            std::lock_guard<std::mutex> g(lock);
            if (!clientId.empty()) return;
        }
        std::wstring id = computeClientId(addresses ? addresses() : std::vector<std::vector<uint8_t>>{});
        std::lock_guard<std::mutex> g(lock);
        clientId = id;
    }

    // Copies the id and credentials under the lock so a concurrent setProperty cannot change them
    // mid-build, then posts without holding it; with no poster nothing is sent.
    void post(const std::wstring& name, const std::wstring& label) {
        std::wstring id, mid, secret;
        {
            std::lock_guard<std::mutex> g(lock);
            id = clientId;
            mid = measurementId;
            secret = apiSecret;
        }
        std::string body = buildBody(id, name, label);
        std::string url = utility::wideToAnsi(host + L"/mp/collect?measurement_id=" + mid + L"&api_secret=" + secret);
        if (poster) poster(url, body, abort);
    }

    void workerLoop() {
        for (;;) {
            ensureClientId();
            std::function<void()> event;
            {
                std::unique_lock<std::mutex> g(lock);
                // Sleeps until an event arrives or shutdown asks to stop; the stop wins even with
                // events left, but shutdown clears the queue before it sets the stop.
                wake.wait(g, [this] { return !queue.empty() || stopRequested; });
                if (stopRequested) {
                    workerRunning = false;
                    wake.notify_all();
                    return;
                }
                event = std::move(queue.front());
                queue.pop_front();
                // sending marks an event taken from the queue but not finished, so shutdown does
                // not treat an empty queue as drained while the last post still runs.
                sending = true;
            }
            event();
            std::lock_guard<std::mutex> g(lock);
            sending = false;
            wake.notify_all();
        }
    }
};

AnalyticsReporter::AnalyticsReporter(EventPoster poster, std::wstring host) : state_(std::make_shared<State>()) {
    state_->poster = std::move(poster);
    state_->host = std::move(host);
}

AnalyticsReporter::~AnalyticsReporter() { shutdown(kFlushBudgetMs); }

void AnalyticsReporter::shutdown(uint32_t budgetMs) {
    State& s = *state_;
    std::unique_lock<std::mutex> g(s.lock);
    if (s.shutDown) return;
    s.shutDown = true;
    s.disabled = true;
    // The last events of a run are often the ones that matter (its outcome): send them, in order.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    // Ends when the worker never started or has ended, when the queue is empty with nothing in
    // flight, or at the deadline, whichever comes first.
    s.wake.wait_until(g, deadline, [&s] { return !s.workerRunning || (s.queue.empty() && !s.sending); });
    if (!s.queue.empty()) {
        common::log("AnalyticsReporter::shutdown", __LINE__, L"%d events not sent within %d ms", int(s.queue.size()),
                    int(budgetMs));
    }
    // Whatever the budget left unsent is dropped; the stop and abort flags then end the current
    // post and the loop.
    s.queue.clear();
    s.stopRequested = true;
    s.abort = true;
    s.wake.notify_all();
    // The post being sent ends promptly once aborted; waiting for it keeps every transfer inside the
    // reporter's life (the transfer library is torn down after it).
    s.wake.wait(g, [&s] { return !s.workerRunning; });
}

void AnalyticsReporter::setProperty(const std::wstring& measurementId, const std::wstring& apiSecret) {
    std::lock_guard<std::mutex> g(state_->lock);
    state_->measurementId = measurementId;
    state_->apiSecret = apiSecret;
}

void AnalyticsReporter::setAddressSource(AddressSource source) {
    std::lock_guard<std::mutex> g(state_->lock);
    state_->addresses = std::move(source);
}

void AnalyticsReporter::sendEvent(const std::wstring&, const std::wstring& name, const std::wstring& label) {
    std::shared_ptr<State> s = state_;
    bool launch = false;
    {
        std::lock_guard<std::mutex> g(s->lock);
        if (s->disabled || s->stopRequested) return;
        // A full queue drops the event silently; the caller is never blocked.
        if (s->queue.size() >= kQueueLimit) return;
        State* raw = s.get();
        // The lambda holds a raw pointer; the State stays alive through the worker thread's own
        // shared_ptr copy, which the detached thread keeps after the reporter is destroyed.
        s->queue.push_back([raw, name, label] { raw->post(name, label); });
        // workerRunning is set under the lock before the thread exists, so concurrent callers
        // start at most one worker and shutdown already sees it as running.
        if (!s->workerRunning) {
            s->workerRunning = true;
            launch = true;
        }
    }
    s->wake.notify_one();
    if (launch) std::thread([s] { s->workerLoop(); }).detach();
}

void AnalyticsReporter::sendEventNow(const std::wstring&, const std::wstring& name, const std::wstring& label) {
    {
        std::lock_guard<std::mutex> g(state_->lock);
        if (state_->disabled || state_->shutDown) return;
    }
    state_->post(name, label);
}

void AnalyticsReporter::disable() {
    std::lock_guard<std::mutex> g(state_->lock);
    state_->disabled = true;
}

void AnalyticsReporter::optOut(const std::wstring& reason) {
    {
        std::lock_guard<std::mutex> g(state_->lock);
        if (state_->optedOut) return;
        state_->optedOut = true;
        state_->disabled = true;
        // Queued events are discarded at once, unlike disable, which leaves them for shutdown.
        state_->queue.clear();
    }
    common::log("AnalyticsReporter::optOut", __LINE__, L"analytics off (%s): no event is sent", reason);
}

// Produces one-line JSON of the form
// {"client_id":…,"events":[{"name":…,"params":{"event_category":"2.2","event_label":…}}]}; each
// text field passes through wideToAnsi first.
std::string AnalyticsReporter::buildBody(const std::wstring& clientId, const std::wstring& name,
                                         const std::wstring& label) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto str = [&w](const std::wstring& text) {
        std::string s = utility::wideToAnsi(text);
        w.String(s.data(), rapidjson::SizeType(s.size()));
    };
    w.StartObject();
    w.Key("client_id");
    str(clientId);
    w.Key("events");
    w.StartArray();
    w.StartObject();
    w.Key("name");
    str(name);
    w.Key("params");
    w.StartObject();
    w.Key("event_category");
    w.String("2.2");
    w.Key("event_label");
    str(label);
    w.EndObject();
    w.EndObject();
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::wstring AnalyticsReporter::computeClientId(const std::vector<std::vector<uint8_t>>& addresses) {
    std::vector<std::string> list;
    for (const auto& a : addresses) {
        // All-zero addresses are skipped, and so are empty ones, because all_of is true on an
        // empty range.
        if (std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; })) continue;
        uint8_t b[6] = {0, 0, 0, 0, 0, 0};
        // Shorter addresses are padded with trailing zero bytes and longer ones are cut to their
        // first six.
        std::copy_n(a.begin(), std::min<size_t>(6, a.size()), b);
        char hex[13];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
        list.emplace_back(hex);
    }
    if (list.empty()) return {};
    // Sorting makes the id independent of the order the adapters are listed in; for example
    // 020000000001 and 010000000002 join as "010000000002|020000000001".
    std::sort(list.begin(), list.end());
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) joined += "|";
        joined += list[i];
    }
    std::string id = utility::md5Hex(joined);
    // With two addresses the result is "2-" followed by the 32-digit hash; the count is in hex, so
    // 17 addresses give "11-".
    if (list.size() > 1) {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "%zx-", list.size());
        id = prefix + id;
    }
    return utility::utf8ToWide(id);
}

}  // namespace net
