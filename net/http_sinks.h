#pragma once
// The sinks of CHttpDownloader: the answer into a string or into a file, with an optional progress
// listener. All slots run on the transfer thread; the stop flag may be set from any thread and is read
// before each piece of data.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/http_client.h"
#include "net/http_resume.h"
#include "utility/ufile.h"

namespace net {

// Progress of a file download, on the transfer thread. Implemented by the installer's model and windows.
class IHttpDownloadSink {
public:
    virtual ~IHttpDownloadSink() = default;
    // bytes/count: the piece just received (not yet written); received: bytes so far including it;
    // total: the announced length, or 10485760 when the server announced none. False ends the transfer.
    virtual bool onDownloadProgress(const char* bytes, unsigned count, uint64_t received, uint64_t total) = 0;
};

// Appends the body of a 2xx answer to a string; a body over `maxBytes` ends the transfer as soon as that is
// known (from its announced length or what arrived), so a hostile answer never fills memory.
class CHttpDownload2MemSink : public CHttpClient::IHttpClientSink {
public:
    CHttpDownload2MemSink(std::string* response, const std::atomic<bool>* stop, size_t maxBytes = SIZE_MAX)
        : response_(response), stop_(stop), maxBytes_(maxBytes) {}
    void onHttpError(int, unsigned) override {}
    bool onHttpRecvHeader(int64_t contentLength, int status) override;
    bool onHttpRecvData(const char* bytes, unsigned count) override;
    void onHttpComplete() override {}

private:
    bool refuseSize(uint64_t bytes);

    std::string* response_;
    const std::atomic<bool>* stop_;
    size_t maxBytes_;
    size_t received_ = 0;
};

// Writes the body of a 2xx answer to a file, created only once such an answer arrived.
class CHttpDownload2FileSink : public CHttpClient::IHttpClientSink {
public:
    static constexpr uint64_t kAssumedTotal = 10485760;

    CHttpDownload2FileSink(std::wstring path, const std::atomic<bool>* stop, IHttpDownloadSink* progress)
        : path_(std::move(path)), stop_(stop), progress_(progress) {}
    void onHttpError(int stage, unsigned error) override;
    bool onHttpRecvHeader(int64_t contentLength, int status) override;
    bool onHttpRecvData(const char* bytes, unsigned count) override;
    // Closes the file (also after a failed transfer; a partial file stays for the caller).
    void onHttpComplete() override;
    // Closes the file; true when it was created and everything received reached it (no write, flush or
    // close error).
    bool finish() { return file_.close(); }

private:
    utility::FileWriter file_;
    std::wstring path_;
    const std::atomic<bool>* stop_;
    IHttpDownloadSink* progress_;
    uint64_t received_ = 0;
    uint64_t expectedTotal_ = kAssumedTotal;
};

// Writes the body of a 2xx answer into a partial file that a cut-off download left, continuing it where
// the server allows (see http_resume.h). The partial file and its meta stay after a failure, for the next
// attempt.
class CHttpDownload2PartialSink : public CHttpClient::IHttpClientSink {
public:
    CHttpDownload2PartialSink(PartialDownload* partial, std::wstring path, const std::atomic<bool>* stop,
                              IHttpDownloadSink* progress)
        : partial_(partial), path_(std::move(path)), stop_(stop), progress_(progress) {}
    void onHttpError(int stage, unsigned error) override;
    void onHttpResponseHead(const ResponseHead& head) override { head_ = head; }
    bool onHttpRecvHeader(int64_t contentLength, int status) override;
    bool onHttpRecvData(const char* bytes, unsigned count) override;
    void onHttpComplete() override { file_.close(); }
    // Closes the file; true when it was opened and everything received reached it.
    bool finish() { return file_.close(); }
    // The body continued a partial file.
    bool resumed() const { return resumed_; }
    bool writeFailed() const { return file_.failed(); }
    int writeError() const { return file_.error(); }

private:
    PartialDownload* partial_;
    PartialFileWriter file_;
    std::wstring path_;
    const std::atomic<bool>* stop_;
    IHttpDownloadSink* progress_;
    ResponseHead head_;
    uint64_t received_ = 0;
    uint64_t expectedTotal_ = CHttpDownload2FileSink::kAssumedTotal;
    bool resumed_ = false;
};

}  // namespace net
