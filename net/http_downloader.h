#pragma once
// GET downloads into memory or a file on the caller's thread, abortable from another thread.
//
// Threads: downloadToMemory, downloadToFile and resetStop run on the transfer thread (one transfer at a
// time). stop and isStopRequested may be called from any thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "net/http_client.h"
#include "net/http_sinks.h"

namespace net {

class CHttpDownloader : public CHttpClient {
public:
    using IHttpDownloadSink = net::IHttpDownloadSink;

    // Appends the body of a 2xx answer to `response`. False for any other status, a failed or refused
    // transfer, a body over `maxBytes` (nothing more is read once that is known), or a stop.
    bool downloadToMemory(std::string& response, const std::wstring& url, size_t maxBytes = SIZE_MAX);
    // Streams the body of a 2xx answer into `path` (created anew once such an answer arrived; no file for
    // other statuses). False also when the file could not be written completely (full disk). A failed
    // transfer leaves the partial file for the caller. `progress` may be null.
    bool downloadToFile(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* progress);
    // Like downloadToFile into a partial file `path`, but continues what an earlier cut-off download of
    // the same `url` left there when the server allows it (see http_resume.h), and keeps the partial file
    // after a failure for the next attempt. `resumed` (may be null) tells whether the body continued one.
    bool resumeToFile(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* progress,
                      bool* resumed = nullptr);
    // The last resumeToFile failed because the disk (or the user's quota) is full: another attempt would
    // only fill it again. Logged as "not enough disk space". The transferring thread.
    bool diskFull() const { return diskFull_; }

    // Aborts the running transfer at once (a blocked connect or read returns). The stop flag stays set, so
    // later transfers of this downloader fail before they send anything, until resetStop().
    void stop();
    // Clears the stop flag before a deliberate retry. An owner tearing down must not retry after stop().
    void resetStop() { stopRequested_ = false; }
    bool isStopRequested() const { return stopRequested_.load(); }

private:
    // openUrl, then the stop check: abort() cancels only a request that exists, so a stop that came before
    // the session was opened is caught here.
    bool openUnlessStopped(const std::wstring& url, IHttpClientSink* sink);
    bool stoppedBeforeSending(const std::wstring& url);

    std::atomic<bool> stopRequested_{false};
    bool diskFull_ = false;
};

}  // namespace net
