/*
 * Runs GET downloads through the inherited client, with one of three sinks: a string, a file, or a
 * partial file that can be resumed. Each call closes any earlier session, opens with the shared
 * headers, checks the stop flag, performs and closes again, and only then reads the sink's result.
 * The stop flag is shared with every sink, which reads it before each piece of data, so stop()
 * ends a running transfer and makes later ones fail until resetStop().
 */
#include "net/http_downloader.h"

#include <cerrno>

#include "common/log.h"
#include "utility/text_codec.h"

namespace net {

namespace {
// Every download request carries this header, although it is a GET without a body.
const wchar_t kRequestHeaders[] = L"Content-Type: application/x-www-form-urlencoded";
}  // namespace

bool CHttpDownloader::openUnlessStopped(const std::wstring& url, IHttpClientSink* sink) {
    // Short-circuits: perform() runs only when the open succeeded and no stop came before it.
    return openUrl(url, kRequestHeaders, sink) && !stoppedBeforeSending(url);
}

bool CHttpDownloader::stoppedBeforeSending(const std::wstring& url) {
    if (!stopRequested_) return false;
    NLOG(L"download stopped before it was sent: %s", url);
    return true;
}

bool CHttpDownloader::downloadToMemory(std::string& response, const std::wstring& url, size_t maxBytes) {
    // Closing first ends any session that an earlier call left open, before a new sink is
    // attached.
    close();
    CHttpDownload2MemSink sink(&response, &stopRequested_, maxBytes);
    bool ok = openUnlessStopped(url, &sink) && perform();
    close();
    return ok;
}

bool CHttpDownloader::downloadToFile(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* progress) {
    close();
    CHttpDownload2FileSink sink(path, &stopRequested_, progress);
    bool ok = openUnlessStopped(url, &sink) && perform();
    close();
    // finish() also runs after a failed transfer, so the file is closed; only a write failure on
    // an otherwise good transfer changes the result.
    bool written = sink.finish();
    if (ok && !written) {
        NLOG(L"download incomplete: the file could not be written %s", path);
        return false;
    }
    return ok;
}

bool CHttpDownloader::resumeToFile(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* progress,
                                   bool* resumed) {
    close();
    diskFull_ = false;
    PartialDownload partial(path, utility::wideToUtf8(url));
    CHttpDownload2PartialSink sink(&partial, path, &stopRequested_, progress);
    std::wstring headers = kRequestHeaders;
    // Each line from the partial record is joined with CRLF, e.g. the shared header, then
    // "\r\nRange: bytes=100-".
    for (const std::string& line : partial.requestHeaders()) headers += L"\r\n" + utility::utf8ToWide(line);
    bool ok = openUrl(url, headers, &sink) && !stoppedBeforeSending(url) && perform();
    close();
    bool written = sink.finish();
    if (resumed) *resumed = sink.resumed();
    // Only ENOSPC or EDQUOT count as a full disk; other write errors still fail and discard the
    // file, but leave diskFull_ false.
    diskFull_ = sink.writeFailed() && (sink.writeError() == ENOSPC || sink.writeError() == EDQUOT);
    if (diskFull_) NLOG(L"not enough disk space for %s", path);
    if (sink.writeFailed()) {
        // A full disk must not keep what filled it, nor offer it to the next attempt.
        NLOG(L"download incomplete: the file could not be written %s", path);
        PartialDownload::discard(path);
        return false;
    }
    return ok && written;
}

void CHttpDownloader::stop() {
    // The flag is set before abort(), so a request opened after the abort still sees it.
    stopRequested_ = true;
    session_.abort();
}

}  // namespace net
