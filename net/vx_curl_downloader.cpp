/*
 * Provides curl-based memory GETs, JSON POSTs, plain file downloads and resumable file downloads,
 * each run on one CurlTransfer that begin() prepares and perform() runs. Memory and POST transfers
 * collect into a local chunk that reaches the caller only on success. resumeFile gathers the final
 * answer's headers into ResumeState; at the first body byte, PartialDownload decides whether the
 * body appends to the partial file or restarts it. globalInit and globalCleanup wrap libcurl's
 * process-wide setup and teardown.
 */
#include "net/vx_curl_downloader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "common/log.h"
#include "net/curl_transfer.h"
#include "net/http_resume.h"
#include "utility/strings.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace {

// Redirect limit for file downloads, passed to begin().
constexpr long kMaxFileRedirects = 5;
// Memory and POST transfers follow longer chains, but not a redirect loop forever.
constexpr long kMaxOtherRedirects = 30;
// Receive-speed cap for file downloads, handed to libcurl in bytes per second.
constexpr curl_off_t kMaxFileSpeed = 20971520;
// Analytics posts must not hold their worker for the whole stall time when the host is unreachable.
constexpr long kPostConnectTimeoutMs = 8000;

size_t appendToChunk(const char* function, char* data, size_t size, size_t count, void* user) {
    auto* chunk = static_cast<std::string*>(user);
    // Returning anything but the full size, here 0 when memory runs out, makes libcurl abort the
    // transfer with a write error.
    size_t bytes = size * count;
    try {
        chunk->append(data, bytes);
    } catch (const std::bad_alloc&) {
        common::log(function, __LINE__, L"not enough memory error %d", ENOMEM);
        return 0;
    }
    return bytes;
}

// Collects a memory download up to maxBytes; tooLarge records that the write callback stopped the
// transfer for its size.
struct LimitedChunk {
    std::string chunk;
    size_t maxBytes;
    bool tooLarge = false;
};

size_t WriteMemoryCallback(char* data, size_t size, size_t count, void* user) {
    auto* limited = static_cast<LimitedChunk*>(user);
    // chunk.size() never exceeds maxBytes, so the subtraction cannot wrap: with a limit of 100 and
    // 80 bytes held, a 30-byte piece is refused.
    if (size * count > limited->maxBytes - limited->chunk.size()) {
        limited->tooLarge = true;
        return 0;
    }
    return appendToChunk("WriteMemoryCallback", data, size, count, &limited->chunk);
}

size_t WriteMemoryCallbackPost(char* data, size_t size, size_t count, void* user) {
    return appendToChunk("WriteMemoryCallbackPost", data, size, count, user);
}

size_t WriteFileCallback(char* data, size_t size, size_t count, void* user) {
    size_t bytes = size * count;
    // A write that fails returns 0, which aborts the transfer.
    return static_cast<utility::FileWriter*>(user)->write(data, bytes) ? bytes : 0;
}

// Runs a memory or post transfer and logs its end under the caller's name; the body reaches `response` only
// on success.
bool performIntoMemory(net::CurlTransfer& transfer, const char* function, const std::string& chunk,
                       std::string& response) {
    CURLcode code = transfer.perform();
    if (code != CURLE_OK) {
        common::log(function, __LINE__, L"curl download error %s", utility::ansiToWide(curl_easy_strerror(code)));
        return false;
    }
    common::log(function, __LINE__, L"curl download sucess %d", int(chunk.size()));
    // Copied only here, so a failed transfer leaves response untouched.
    response.assign(chunk);
    return true;
}

}  // namespace

bool VxCurlDownloader::globalInit() { return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; }

void VxCurlDownloader::globalCleanup() { curl_global_cleanup(); }

void VxCurlDownloader::setStallTimeoutMs(uint32_t ms) { net::setStallTimeoutMs(ms); }

bool VxCurlDownloader::downloadMemory(const std::string& url, std::string& response, const std::atomic<bool>* stop,
                                      size_t maxBytes) {
    NLOG(L"VxCurlDownloader::downloadMemory start");
    const char* function = "VxCurlDownloader::downloadMemory";
    net::CurlTransfer transfer(function, stop);
    if (!transfer.begin(url, kMaxOtherRedirects)) return false;
    // With the default SIZE_MAX, the size check in the write callback never triggers.
    LimitedChunk limited{{}, maxBytes};
    curl_easy_setopt(transfer.handle(), CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
    curl_easy_setopt(transfer.handle(), CURLOPT_WRITEDATA, &limited);
    // An announced length over the limit fails before the body is read.
    if (maxBytes < SIZE_MAX) curl_easy_setopt(transfer.handle(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    bool ok = performIntoMemory(transfer, function, limited.chunk, response);
    curl_off_t announced = -1;
    // Read only for the log: a refusal through CURLOPT_MAXFILESIZE_LARGE leaves tooLarge false, so
    // the announced length is checked as well.
    curl_easy_getinfo(transfer.handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (!ok && (limited.tooLarge || (announced > 0 && uint64_t(announced) > maxBytes)))
        NLOG(L"curl download refused: the answer is larger than %d bytes", int(maxBytes));
    return ok;
}

bool VxCurlDownloader::postRequest(const std::string& url, const std::string& body, std::string& response,
                                   const std::vector<std::string>& headers, const std::atomic<bool>* stop) {
    NLOG(L"VxCurlDownloader::postRequest start");
    const char* function = "VxCurlDownloader::postRequest";
    net::CurlTransfer transfer(function, stop);
    if (!transfer.begin(url, kMaxOtherRedirects)) return false;
    // The JSON Content-Type comes first, then the caller's lines.
    std::vector<std::string> lines{"Content-Type:application/json;charset=UTF-8"};
    lines.insert(lines.end(), headers.begin(), headers.end());
    net::CurlListPtr headerList = net::makeHeaderList(lines);
    // Must outlive the transfer: libcurl sends it from this buffer.
    std::string utf8Body = utility::ansiToUtf8(body);
    std::string chunk;

    CURL* curl = transfer.handle();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallbackPost);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &chunk);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, utf8Body.c_str());
    // The size is given explicitly, so the body's length comes from the string itself.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(utf8Body.size()));
    // Applies only to connecting; the rest of the transfer keeps the stall timeout.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kPostConnectTimeoutMs);
    return performIntoMemory(transfer, function, chunk, response);
}

namespace {

// What resumeFile learns while the answer's head arrives, and the decision it takes at the first body byte.
struct ResumeState {
    net::CurlTransfer* transfer;
    net::PartialDownload* partial;
    net::PartialFileWriter* file;
    net::ResponseHead head;
    // decided is set at the start of decide(), so decide() runs at most once per transfer, even
    // when it fails.
    bool decided = false;
    bool refused = false;
    bool resumed = false;

    bool decide() {
        decided = true;
        long status = 0;
        // The status is read here, at the first body byte, because the header callback treats
        // status lines only as text.
        curl_easy_getinfo(transfer->handle(), CURLINFO_RESPONSE_CODE, &status);
        head.status = int(status);
        net::PartialDownload::Start start = partial->onHead(head);
        if (start == net::PartialDownload::Start::Refused) {
            refused = true;
            return false;
        }
        resumed = start == net::PartialDownload::Start::Append;
        uint64_t offset = resumed ? partial->offset() : 0;
        // Receives the number of skipped bytes, 0 for a fresh body.
        transfer->setProgressBase(curl_off_t(offset));
        // A failed cut makes the write callback return 0, which aborts the transfer.
        return file->startAt(offset);
    }
};

std::string trimmed(const std::string& text) {
    size_t a = text.find_first_not_of(" \t\r\n");
    size_t b = text.find_last_not_of(" \t\r\n");
    // Text of only whitespace gives an empty string.
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// Every answer of a redirect chain starts with its status line; only the last one's headers count.
size_t ResumeHeaderCallback(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<ResumeState*>(user);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // Resetting at each status line drops the headers of every redirect answer before the
        // last.
        state->head = {};
        return size * count;
    }
    size_t colon = line.find(':');
    // The blank line that ends the headers, and any line without a colon, are ignored.
    if (colon == std::string::npos) return size * count;
    std::string name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
    net::ResponseHead& head = state->head;
    if (utility::equalsNoCase(name, "ETag")) head.etag = value;
    if (utility::equalsNoCase(name, "Last-Modified")) head.lastModified = value;
    if (utility::equalsNoCase(name, "Content-Range")) head.contentRange = value;
    if (utility::equalsNoCase(name, "Accept-Ranges")) head.acceptsRanges = value.find("bytes") != std::string::npos;
    // strtoll gives 0 for a value that is not a number.
    if (utility::equalsNoCase(name, "Content-Length")) head.contentLength = std::strtoll(value.c_str(), nullptr, 10);
    return size * count;
}

size_t ResumeWriteCallback(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<ResumeState*>(user);
    // A refused or failed decision returns 0 before any byte is written, which aborts the
    // transfer.
    if (!state->decided && !state->decide()) return 0;
    size_t bytes = size * count;
    return state->file->write(data, bytes) ? bytes : 0;
}

}  // namespace

bool VxCurlDownloader::resumeFile(const std::wstring& path, const std::string& url, const ProgressFunction& progress,
                                  const std::atomic<bool>* stop, bool* resumed) {
    NLOG(L"VxCurlDownloader::downloadfile start");
    if (resumed) *resumed = false;
    net::CurlTransfer transfer("VxCurlDownloader::downloadFile", stop);
    if (!transfer.begin(url, kMaxFileRedirects)) return false;
    net::PartialDownload partial(path, url);
    net::PartialFileWriter file;
    // Keep mode does not cut the partial file here; decide() positions it once the answer is
    // known.
    if (!file.open(path)) {
        NLOG(L"openfile error path : %s. %d", path, errno);
        return false;
    }
    ResumeState state{&transfer, &partial, &file, {}};
    net::CurlListPtr headers = net::makeHeaderList(partial.requestHeaders());
    transfer.onProgress(progress);
    CURL* curl = transfer.handle();
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ResumeHeaderCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ResumeWriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, kMaxFileSpeed);

    CURLcode code = transfer.perform();
    // An empty body never reaches the write callback.
    if (code == CURLE_OK && !state.decided) state.decide();
    // close() reports any cut, write, flush or close failure since open().
    bool written = file.close();
    // Set even when the download fails.
    if (resumed) *resumed = state.resumed;
    // A refusal is reported first, since the write callback's abort is what produced the error
    // code.
    if (state.refused) {
        NLOG(L"curl download file error: the answer does not continue the partial file %s", path);
        return false;
    }
    if (code != CURLE_OK) {
        NLOG(L"download error %s", utility::utf8ToWide(curl_easy_strerror(code)));
        NLOG(L"curl download file error %s", utility::ansiToWide(curl_easy_strerror(code)));
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // Only a 416 changes the partial file; other statuses keep it for the next attempt.
        partial.onErrorStatus(int(status));
    }
    if (file.failed()) {
        // A full disk must not keep what filled it, nor offer it to the next attempt.
        NLOG(L"curl download file error: the file could not be written completely %s", path);
        net::PartialDownload::discard(path);
        return false;
    }
    if (code != CURLE_OK || !written) {
        // The file was opened before any answer came; an empty one is no partial download.
        std::error_code ec;
        std::filesystem::path native = utility::ufile::toNative(path);
        // When no answer reached decide(), an empty regular file is removed; a transfer that
        // failed after decide() keeps its bytes for the next attempt.
        if (!state.decided && std::filesystem::is_regular_file(native, ec) &&
            std::filesystem::file_size(native, ec) == 0)
            std::filesystem::remove(native, ec);
        return false;
    }
    NLOG(L"curl download  file sucess");
    return true;
}

bool VxCurlDownloader::downloadFile(const std::wstring& path, const std::string& url, const ProgressFunction& progress,
                                    const std::atomic<bool>* stop) {
    NLOG(L"VxCurlDownloader::downloadfile start");
    net::CurlTransfer transfer("VxCurlDownloader::downloadFile", stop);
    // Before the file is opened: a stopped download must not truncate what an earlier one left.
    if (!transfer.begin(url, kMaxFileRedirects)) return false;
    utility::FileWriter file;
    if (!file.open(path)) {
        NLOG(L"openfile error path : %s. %d", path, errno);
        return false;
    }
    transfer.onProgress(progress);
    CURL* curl = transfer.handle();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteFileCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
    curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, kMaxFileSpeed);

    CURLcode code = transfer.perform();
    bool written = file.close();
    // A write failure on a transfer that libcurl finished is reported here; a failed transfer is
    // logged below.
    if (code == CURLE_OK && !written) {
        NLOG(L"curl download file error: the file could not be written completely %s", path);
        return false;
    }
    if (code != CURLE_OK) {
        NLOG(L"download error %s", utility::utf8ToWide(curl_easy_strerror(code)));
        NLOG(L"curl download file error %s", utility::ansiToWide(curl_easy_strerror(code)));
        return false;
    }
    NLOG(L"curl download  file sucess");
    return true;
}
