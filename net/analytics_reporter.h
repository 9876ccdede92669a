#pragma once
// Reports milestones as Measurement Protocol events. Queued events are posted in order by one background
// job; sendEventNow posts on the caller's thread. Once disabled, no new event is taken; what was queued
// before is still sent when the reporter shuts down.
//
// Threads: sendEvent, sendEventNow and disable from any thread; setProperty, setAddressSource, shutdown and
// destruction on the owner's thread. The worker shares the reporter's state, so it never touches freed
// memory, and shutdown() returns only after it ended: no transfer outlives the reporter.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

// Posts one JSON body to one URL and waits for the answer (the answer is ignored). `stop` is set when the
// reporter must end: the post then returns within about a second.
using EventPoster = std::function<void(const std::string& url, const std::string& body, const std::atomic<bool>& stop)>;

class AnalyticsReporter {
public:
    static constexpr size_t kQueueLimit = 100;
    // How long shutdown keeps sending what is queued, in total.
    static constexpr uint32_t kFlushBudgetMs = 3000;

    // `poster` does the transfer; `host` is "https://host[:port]" of the collection endpoint.
    AnalyticsReporter(EventPoster poster, std::wstring host);
    // shutdown(kFlushBudgetMs) unless it already ran.
    ~AnalyticsReporter();
    AnalyticsReporter(const AnalyticsReporter&) = delete;
    AnalyticsReporter& operator=(const AnalyticsReporter&) = delete;

    // Takes no new event, sends the queued ones in order for at most `budgetMs`, then stops the post still
    // running and drops the rest (logged). Returns when the worker has ended. Once; later calls do nothing.
    void shutdown(uint32_t budgetMs);

    void setProperty(const std::wstring& measurementId, const std::wstring& apiSecret);
    // Any thread; returns at once. Dropped when 100 events are pending or the reporter is disabled.
    void sendEvent(const std::wstring& category, const std::wstring& name, const std::wstring& label);
    // Posts on the calling thread and returns when the post ended.
    void sendEventNow(const std::wstring& category, const std::wstring& name, const std::wstring& label);
    // No new event is taken after this; queued ones stay for shutdown().
    void disable();
    // The user's choice: no event is sent from now on, queued ones included. Logs `reason` once.
    void optOut(const std::wstring& reason);

    // Replaces where hardware addresses come from (tests).
    using AddressSource = std::function<std::vector<std::vector<uint8_t>>()>;
    void setAddressSource(AddressSource source);

    // The compact request body.
    static std::string buildBody(const std::wstring& clientId, const std::wstring& name, const std::wstring& label);
    // Stable anonymous id from hardware addresses: MD5 of the sorted 12-digit upper-case hex addresses joined
    // by "|", prefixed by the count in hex and "-" when there is more than one; empty when there are none.
    static std::wstring computeClientId(const std::vector<std::vector<uint8_t>>& addresses);

private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the worker, which may outlive the reporter
};

}  // namespace net
