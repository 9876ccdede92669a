#pragma once
// HTTP and HTTPS transfers through libcurl: a file download with percentage progress, a download into
// memory and a JSON POST. Each operation runs one transfer on a fresh handle and returns true or false.
// TLS peer and host names are verified against the system trust store plus the deployment's ca_file; an
// HTTP status of 400 or more fails the transfer, and so does a transfer that receives nothing for 60 s.
// Only http and https are spoken, on redirects too. Every transfer goes through the proxy that the desktop's
// proxy settings pick for its address (the same choice the platform HTTP client makes), or connects
// directly when they pick none; a proxy that asks for credentials (407) fails it with a log line that says so.
//
// Stopping: each operation takes an optional `stop` flag that the caller owns, keeps alive for the call
// and may set from any thread; it is only read here. Set during a transfer, it ends the transfer within
// about a second (libcurl checks at least that often, even while nothing arrives); set before the call,
// the operation fails at once and sends nothing. A stopped operation returns false and logs that it was
// stopped. The flag is never cleared here, so a stop sticks for every later call that passes it.
//
// Threads: every transfer runs on the calling thread and blocks it; several threads may transfer at once.
// The progress function is called on the transferring thread. globalInit/globalCleanup belong to the
// entry point's thread, before the first and after the last transfer.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VxCurlDownloader {
public:
    using ProgressFunction = std::function<void(int percent)>;

    // Streams `url` into the file at `path` (created anew). At most 20 MiB/s and 5 redirects. `progress`
    // (may be empty) gets the percentage at most once a second, never 100, and never when the server
    // announced no length. A file that cannot be written completely (full disk) fails the download. A failed
    // transfer leaves the partial file for the caller; a stop set before the call leaves an existing file
    // untouched.
    static bool downloadFile(const std::wstring& path, const std::string& url, const ProgressFunction& progress,
                             const std::atomic<bool>* stop = nullptr);
    // Like downloadFile into a partial file `path`, but continues what an earlier cut-off download of the
    // same `url` left there when the server allows it (net/http_resume.h); the partial file stays after a
    // failure, for the next attempt. `resumed` (may be null) tells whether the body continued one.
    static bool resumeFile(const std::wstring& path, const std::string& url, const ProgressFunction& progress,
                           const std::atomic<bool>* stop = nullptr, bool* resumed = nullptr);
    // The raw body of `url`; `response` is set only on success. A body over `maxBytes` fails the transfer as
    // soon as that is known, without reading the rest.
    static bool downloadMemory(const std::string& url, std::string& response, const std::atomic<bool>* stop = nullptr,
                               size_t maxBytes = SIZE_MAX);
    // POSTs `body` (converted to UTF-8) with "Content-Type:application/json;charset=UTF-8" and then each of
    // `headers` (complete header lines); `response` is set only on success.
    static bool postRequest(const std::string& url, const std::string& body, std::string& response,
                            const std::vector<std::string>& headers = {}, const std::atomic<bool>* stop = nullptr);

    // Process-wide set-up and tear-down of libcurl.
    static bool globalInit();
    static void globalCleanup();

    // How long a transfer may receive nothing before it fails (60000 ms unless a test shortens it). Any thread.
    static void setStallTimeoutMs(uint32_t ms);
};
