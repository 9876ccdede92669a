/*
 * Runs one blocking download at a time into memory or a file, reusing the session. Each call
 * closes any earlier request, then opens with the fixed header and performs the transfer. stop()
 * from another thread sets the flag the sinks read and aborts the session.
 */
#include "utility/http_downloader.h"

#include "common/log.h"

namespace utility {

namespace {
// Every download request carries this header, although it is a GET without a body.
const wchar_t kRequestHeaders[] = L"Content-Type: application/x-www-form-urlencoded";
}  // namespace

bool CHttpDownloader::openUnlessStopped(const std::wstring& url, IHttpClientSink* sink) {
    if (!openUrl(url, kRequestHeaders, sink)) return false;
    // A stop that arrived while the request was being opened ends it here, before perform.
    if (!stopRequested_) return true;
    NLOG(L"download stopped before it was sent: %s", url);
    return false;
}

bool CHttpDownloader::downloadToMemory(std::string& response, const std::wstring& url) {
    close();
    CHttpDownload2MemSink sink(&response, &stopRequested_);
    bool ok = openUnlessStopped(url, &sink) && perform();
    close();
    return ok;
}

bool CHttpDownloader::downloadToFile(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* progress) {
    close();
    CHttpDownload2FileSink sink(path, &stopRequested_, progress);
    bool ok = openUnlessStopped(url, &sink) && perform();
    close();
    // Finished even after a failed transfer so the file gets closed; a failed transfer still
    // returns false whatever the write result.
    bool written = sink.finish();
    if (ok && !written) {
        NLOG(L"download incomplete: the file could not be written %s", path);
        return false;
    }
    return ok;
}

void CHttpDownloader::stop() {
    stopRequested_ = true;
    session_.abort();
}

}  // namespace utility
