/*
 * Keeps the record that lets a cut-off download continue. The constructor reads "<path>.meta" and
 * works out how many bytes the request may skip, and requestHeaders turns that into Range and
 * If-Range. onHead and onErrorStatus then judge the answer and discard the partial file when it
 * cannot be continued. A fresh answer removes the old record, cuts the file to zero, and writes a
 * new record only when the server offers ranges and names a validator. PartialFileWriter opens the
 * file without truncation, so that startAt alone decides which bytes stay.
 */
#include "net/http_resume.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/log.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace net {

namespace ufile = utility::ufile;

namespace {

bool parseNumber(const std::string& text, uint64_t& value) {
    // At most 19 digits, so value * 10 + digit cannot overflow uint64_t; empty text and any
    // non-digit fail.
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return true;
}

// If-Range takes only a strong entity tag; a weak one cannot prove the bytes are the same.
bool isStrongTag(const std::string& etag) { return !etag.empty() && etag.rfind("W/", 0) != 0; }

}  // namespace

bool parseContentRange(const std::string& value, uint64_t& first, uint64_t& last, uint64_t& total) {
    const std::string unit = "bytes ";
    if (value.rfind(unit, 0) != 0) return false;
    size_t dash = value.find('-', unit.size());
    size_t slash = value.find('/', unit.size());
    if (dash == std::string::npos || slash == std::string::npos || dash > slash) return false;
    return parseNumber(value.substr(unit.size(), dash - unit.size()), first) &&
           parseNumber(value.substr(dash + 1, slash - dash - 1), last) && parseNumber(value.substr(slash + 1), total) &&
           first <= last && last < total;
}

PartialDownload::PartialDownload(std::wstring path, std::string url) : path_(std::move(path)), url_(std::move(url)) {
    std::ifstream meta(ufile::toNative(metaPath(path_)));
    // Without a record, offset_ stays 0 and the download starts afresh.
    if (!meta) return;
    std::string line, savedUrl;
    while (std::getline(meta, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "url") savedUrl = value;
        if (key == "etag") etag_ = value;
        if (key == "last_modified") lastModified_ = value;
        // An unparsable length becomes 0, which the check below treats as no usable record.
        if (key == "length" && !parseNumber(value, length_)) length_ = 0;
    }
    uint64_t size = 0;
    // The record counts only for the same url, a known length, and a partial file whose size can
    // be read.
    if (savedUrl != url_ || length_ == 0 || !ufile::getFileSize(path_, size)) return;
    if (!isStrongTag(etag_) && lastModified_.empty()) return;
    // Only a file strictly between empty and complete is continued: with length 200, a 100-byte
    // file gives offset 100, while a 0- or 200-byte file gives 0.
    if (size > 0 && size < length_) offset_ = size;
}

std::vector<std::string> PartialDownload::requestHeaders() const {
    if (offset_ == 0) return {};
    // A strong ETag is preferred as the If-Range validator, otherwise Last-Modified, which the
    // constructor required to be non-empty before setting offset_. Example: offset 100 gives
    // "Range: bytes=100-".
    return {"Range: bytes=" + std::to_string(offset_) + "-",
            "If-Range: " + (isStrongTag(etag_) ? etag_ : lastModified_)};
}

PartialDownload::Start PartialDownload::onHead(const ResponseHead& head) {
    if (head.status == 206) {
        uint64_t first = 0, last = 0, total = 0;
        // A 206 fits only when it starts at offset_, runs to the last byte, matches the recorded
        // length, and every validator it repeats equals the recorded one; a 206 when no range was
        // asked (offset_ 0) is refused too.
        bool fits = offset_ > 0 && parseContentRange(head.contentRange, first, last, total) && first == offset_ &&
                    last + 1 == total && total == length_ && (head.etag.empty() || head.etag == etag_) &&
                    (head.lastModified.empty() || lastModified_.empty() || head.lastModified == lastModified_);
        if (!fits) {
            NLOG(L"resume refused: the answer (%s) does not continue the partial file %s",
                 utility::utf8ToWide(head.contentRange), path_);
            // After the discard, the next attempt sends no Range and gets the whole file.
            discard(path_);
            offset_ = 0;
            return Start::Refused;
        }
        total_ = total;
        NLOG(L"download resumed at %d of %d bytes: %s", int64_t(offset_), int64_t(total_), path_);
        return Start::Append;
    }

    if (offset_ > 0) NLOG(L"the server sent the whole file again: the download starts afresh %s", path_);
    offset_ = 0;
    // A length of 0 or -1 leaves total_ at 0, which also makes the answer non-resumable below.
    total_ = head.contentLength > 0 ? uint64_t(head.contentLength) : 0;
    // The old validator goes before the old bytes, and the new one comes after them: a process killed in
    // between leaves nothing that pairs one file's bytes with another's tag.
    ufile::removeFile(metaPath(path_));
    if (ufile::exists(path_)) {
        platform::FileWriter cut;
        // Cuts an existing partial file to zero so the fresh body does not land over old bytes; if
        // the open fails, the file is left as it was.
        if (cut.open(ufile::toNative(path_), platform::FileWriter::Mode::Keep)) cut.startAt(0);
    }
    bool resumable = head.acceptsRanges && total_ > 0 && (isStrongTag(head.etag) || !head.lastModified.empty());
    if (resumable) saveMeta(head, total_);
    return Start::Fresh;
}

void PartialDownload::onErrorStatus(int status) {
    // Other statuses, and a 416 when no range was asked, leave the partial file for the next
    // attempt.
    if (status != 416 || offset_ == 0) return;
    NLOG(L"the server has no bytes from %d on: the partial file is dropped %s", int64_t(offset_), path_);
    discard(path_);
    offset_ = 0;
}

void PartialDownload::saveMeta(const ResponseHead& head, uint64_t length) const {
    std::ostringstream text;
    text << "url=" << url_ << "\netag=" << head.etag << "\nlast_modified=" << head.lastModified << "\nlength=" << length
         << "\n";
    // Through the writer that never follows a link planted under the record's name.
    utility::FileWriter meta;
    std::string bytes = text.str();
    // Written in the key=value lines the constructor reads back; a failure is only logged.
    if (!meta.open(metaPath(path_)) || !meta.write(bytes.data(), bytes.size()) || !meta.close())
        NLOG(L"cannot record how to resume %s", path_);
}

std::wstring PartialDownload::metaPath(const std::wstring& path) { return path + L".meta"; }

void PartialDownload::discard(const std::wstring& path) {
    // Only files: a download pointed at a device must never unlink it.
    for (const std::wstring& p : {path, metaPath(path)}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(ufile::toNative(p), ec)) ufile::removeFile(p);
    }
}

bool PartialFileWriter::open(const std::wstring& path) {
    // Keep mode leaves existing bytes in place, so startAt decides what survives.
    return file_.open(ufile::toNative(path), platform::FileWriter::Mode::Keep);
}

bool PartialFileWriter::startAt(uint64_t offset) {
    if (file_.startAt(offset)) return true;
    // The failure is logged only while the file is open.
    if (file_.isOpen()) utility::logFileFailure(file_);
    return false;
}

bool PartialFileWriter::write(const void* bytes, size_t count) {
    if (file_.write(bytes, count)) return true;
    if (file_.isOpen()) utility::logFileFailure(file_);
    return false;
}

bool PartialFileWriter::close() { return utility::closeAndLog(file_); }

}  // namespace net
