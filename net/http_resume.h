#pragma once
// Continuing a cut-off file download where it stopped, shared by both HTTP clients.
//
// Beside the partial file "<path>" lies "<path>.meta": the address it came from and what identified the
// answer (ETag, Last-Modified, full length). A later download of the same address asks only for the rest
// ("Range" with "If-Range"), so a server whose file changed sends it whole again; an answer that does not
// continue exactly where the file ends is refused and the partial file forgotten. A server that does not
// offer ranges (no "Accept-Ranges: bytes") or names no validator gets no meta file: its downloads always
// start afresh. The partial file never carries the final name, so it can never be taken for a finished one.
//
// Threads: an object belongs to the one transfer thread that uses it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_writer.h"

namespace net {

// What a client learnt from the head of an answer.
struct ResponseHead {
    int status = 0;
    int64_t contentLength = -1;  // -1 when the server announced none
    std::string etag;
    std::string lastModified;
    std::string contentRange;  // "bytes 100-199/200", or ""
    bool acceptsRanges = false;
};

// "bytes <first>-<last>/<total>"; false for anything else (also "*" totals).
bool parseContentRange(const std::string& value, uint64_t& first, uint64_t& last, uint64_t& total);

class PartialDownload {
public:
    enum class Start {
        Fresh,   // write the body from the start of the file
        Append,  // the body continues the partial file
        Refused  // the answer does not fit the partial file; it was forgotten, the next attempt starts afresh
    };

    // Reads what an earlier download of `url` into `path` left.
    PartialDownload(std::wstring path, std::string url);

    // Bytes already on disk that the request may skip; 0 when it starts afresh.
    uint64_t offset() const { return offset_; }
    // "Range" and "If-Range" lines for the request; none when it starts afresh.
    std::vector<std::string> requestHeaders() const;
    // Decides, from the head of a 2xx answer, where its body goes, and records the new validator (or
    // forgets the old one). Logs a resume, a refused resume and a server that sent the whole file again.
    Start onHead(const ResponseHead& head);
    // An answer outside 2xx. A 416 says the asked rest does not exist (the file shrank under the same
    // validator): the partial file is forgotten, or every later attempt would ask for it again.
    void onErrorStatus(int status);
    // Length of the whole file as announced by the answer, 0 when unknown. After onHead.
    uint64_t totalLength() const { return total_; }

    static std::wstring metaPath(const std::wstring& path);
    // Removes the partial file and its meta file.
    static void discard(const std::wstring& path);

private:
    void saveMeta(const ResponseHead& head, uint64_t length) const;

    std::wstring path_;
    std::string url_;
    std::string etag_;
    std::string lastModified_;
    uint64_t length_ = 0;
    uint64_t offset_ = 0;
    uint64_t total_ = 0;
};

// The partial file itself: opened without truncation, then positioned where the body goes.
class PartialFileWriter {
public:
    // Opens or creates `path`, keeping its content.
    bool open(const std::wstring& path);
    // Cuts the file to `offset` bytes and writes from there on (0: the file starts anew).
    bool startAt(uint64_t offset);
    // True only when all `count` bytes were written. A failure is logged with errno.
    bool write(const void* bytes, size_t count);
    // Flushes and closes; true when every step since open() succeeded. Later calls repeat the answer.
    bool close();
    bool isOpen() const { return file_.isOpen(); }
    // A write, cut, flush or close failed after open() (a full disk): the bytes on disk cannot be trusted.
    bool failed() const { return file_.failed(); }
    // The errno of the step that failed, 0 when none did.
    int error() const { return file_.error(); }

private:
    platform::FileWriter file_;
};

}  // namespace net
