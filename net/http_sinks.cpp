/*
 * Implements the three client sinks that CHttpDownloader uses. Each checks the shared stop flag
 * before every piece of data and returns false to end the transfer. The memory sink enforces a
 * byte limit. The file sinks open their file only after a 2xx head and pass each piece to the
 * progress listener before writing it.
 */
#include "net/http_sinks.h"

#include <cerrno>
#include <new>

#include "common/log.h"

namespace net {

namespace {
// With a null flag, a stop can never end the transfer.
bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }
bool isSuccess(int status) { return status >= 200 && status < 300; }
}  // namespace

bool CHttpDownload2MemSink::refuseSize(uint64_t bytes) {
    if (bytes <= maxBytes_) return false;
    NLOG(L"download refused: the answer is larger than %d bytes", int(maxBytes_));
    return true;
}

bool CHttpDownload2MemSink::onHttpRecvHeader(int64_t contentLength, int status) {
    if (!isSuccess(status)) return false;
    // A negative length means none was announced; the limit is then enforced in onHttpRecvData.
    return contentLength < 0 || !refuseSize(uint64_t(contentLength));
}

bool CHttpDownload2MemSink::onHttpRecvData(const char* bytes, unsigned count) {
    if (stopped(stop_)) return false;
    // Counted before the check, so the piece that crosses maxBytes_ is refused and never appended:
    // with a limit of 100, pieces of 60 and then 50 bytes end at 110.
    received_ += count;
    if (refuseSize(received_)) return false;
    // A null response_ still enforces the limit but keeps no bytes.
    if (!response_) return true;
    try {
        response_->append(bytes, count);
    } catch (const std::bad_alloc&) {
        NLOG(L"not enough memory for %d more bytes", int(count));
        return false;
    }
    return true;
}

void CHttpDownload2FileSink::onHttpError(int stage, unsigned error) {
    file_.close();
    NLOG(L"onHttpErro %d, %d", stage, int(error));
}

bool CHttpDownload2FileSink::onHttpRecvHeader(int64_t contentLength, int status) {
    if (!isSuccess(status)) {
        NLOG(L"onHttpErro status = %d", status);
        return false;
    }
    // Both 0 and an unannounced length fall back to kAssumedTotal for progress.
    expectedTotal_ = contentLength > 0 ? uint64_t(contentLength) : kAssumedTotal;
    received_ = 0;
    if (!file_.open(path_)) {
        NLOG(L"onHttpErro create file error  %d", errno);
        return false;
    }
    return true;
}

bool CHttpDownload2FileSink::onHttpRecvData(const char* bytes, unsigned count) {
    if (stopped(stop_)) return false;
    received_ += count;
    if (progress_ && !progress_->onDownloadProgress(bytes, count, received_, expectedTotal_)) return false;
    return file_.write(bytes, count);
}

void CHttpDownload2FileSink::onHttpComplete() { file_.close(); }

void CHttpDownload2PartialSink::onHttpError(int stage, unsigned error) {
    file_.close();
    NLOG(L"onHttpErro %d, %d", stage, int(error));
}

bool CHttpDownload2PartialSink::onHttpRecvHeader(int64_t contentLength, int status) {
    if (!isSuccess(status)) {
        NLOG(L"onHttpErro status = %d", status);
        // Gives a 416 the chance to drop the partial file before the transfer ends.
        partial_->onErrorStatus(status);
        return false;
    }
    // head_ already holds the headers from onHttpResponseHead; the status and length come from
    // this call.
    head_.status = status;
    head_.contentLength = contentLength;
    PartialDownload::Start start = partial_->onHead(head_);
    if (start == PartialDownload::Start::Refused) return false;
    resumed_ = start == PartialDownload::Start::Append;
    // Progress counts the whole file: resuming at 100 of 200, a first 50-byte piece reports 150 of
    // 200.
    received_ = resumed_ ? partial_->offset() : 0;
    uint64_t total = partial_->totalLength();
    expectedTotal_ = total > 0 ? total : CHttpDownload2FileSink::kAssumedTotal;
    // startAt cuts the file to the resume offset, or to zero for a fresh body.
    if (!file_.open(path_) || !file_.startAt(received_)) {
        NLOG(L"onHttpErro create file error  %d", errno);
        return false;
    }
    return true;
}

bool CHttpDownload2PartialSink::onHttpRecvData(const char* bytes, unsigned count) {
    if (stopped(stop_)) return false;
    received_ += count;
    if (progress_ && !progress_->onDownloadProgress(bytes, count, received_, expectedTotal_)) return false;
    return file_.write(bytes, count);
}

}  // namespace net
