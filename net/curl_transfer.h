#pragma once
// Private to net/: one libcurl easy transfer with the options every VxCurlDownloader transfer shares
// (TLS verification with the deployment's ca_file, http and https only, HTTP errors fail, the connect and
// stall time-outs, redirects, the stop flag) and owners for libcurl's handles.
//
// Threads: a CurlTransfer lives on the thread that performs it; only the stop flag is read across threads.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

struct CurlEasyCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlListPtr = std::unique_ptr<curl_slist, CurlListCleanup>;

// The lines in order; a line libcurl cannot take is left out.
CurlListPtr makeHeaderList(const std::vector<std::string>& lines);

// How long a transfer may receive nothing before it fails. Any thread.
void setStallTimeoutMs(uint32_t ms);

// Whether `url` is https (any letter case): its redirects may then only lead to https.
bool startsSecure(const std::string& url);

class CurlTransfer {
public:
    // `function` names the caller in log records. `stop` (may be null) is read, never written.
    CurlTransfer(const char* function, const std::atomic<bool>* stop);
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Makes the handle with the shared options for `url`, following at most `maxRedirects` redirects and
    // connecting within the stall time. False, logged, when the stop is already set (nothing is sent) or
    // libcurl makes no handle.
    bool begin(const std::string& url, long maxRedirects);
    // The handle for the caller's own options; valid after a successful begin().
    CURL* handle() const { return curl_.get(); }
    // Called on the transferring thread with the percentage, at most once a second, never 100, and only
    // when the server announced a length.
    void onProgress(std::function<void(int percent)> progress) { progress_ = std::move(progress); }

    // Bytes of the file that were on disk before this transfer: progress counts them as received.
    void setProgressBase(curl_off_t bytes) { progressBase_ = bytes; }

    // Runs the transfer. On failure logs why (stopped, stalled, or libcurl's detail) before returning.
    CURLcode perform();

private:
    static int progressCallback(void* user, curl_off_t downTotal, curl_off_t down, curl_off_t, curl_off_t up);
    bool stalled(curl_off_t down, curl_off_t up);
    void reportPercent(curl_off_t total, curl_off_t now);

    const char* function_;
    const std::atomic<bool>* stop_;
    CurlEasyPtr curl_;
    std::string caFile_;  // libcurl keeps a pointer to it for the TLS set-up
    char errorText_[CURL_ERROR_SIZE] = {};
    std::function<void(int)> progress_;

    uint32_t stallMs_;
    uint32_t lastMoveTick_;
    curl_off_t lastDown_ = 0;
    curl_off_t lastUp_ = 0;
    long lastHeaderBytes_ = 0;
    uint32_t lastReportTick_ = 0;
    curl_off_t progressBase_ = 0;
    std::string url_;
    std::string proxy_;  // libcurl keeps a pointer to it
    bool stopped_ = false;
    bool secureOnly_ = false;  // redirects limited to https
    bool stalled_ = false;
};

}  // namespace net
