#include "net/vx_curl_downloader.h"

#include <cerrno>
#include <new>

#include "common/log.h"
#include "net/curl_transfer.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace {

constexpr long kMaxFileRedirects = 5;
// Memory and POST transfers follow longer chains, but not a redirect loop forever.
constexpr long kMaxOtherRedirects = 30;
constexpr curl_off_t kMaxFileSpeed = 20971520;
// Analytics posts must not hold their worker for the whole stall time when the host is unreachable.
constexpr long kPostConnectTimeoutMs = 8000;

size_t appendToChunk(const char* function, char* data, size_t size, size_t count, void* user) {
    auto* chunk = static_cast<std::string*>(user);
    size_t bytes = size * count;
    try {
        chunk->append(data, bytes);
    } catch (const std::bad_alloc&) {
        common::log(function, __LINE__, L"not enough memory error %d", ENOMEM);
        return 0;
    }
    return bytes;
}

size_t WriteMemoryCallback(char* data, size_t size, size_t count, void* user) {
    return appendToChunk("WriteMemoryCallback", data, size, count, user);
}

size_t WriteMemoryCallbackPost(char* data, size_t size, size_t count, void* user) {
    return appendToChunk("WriteMemoryCallbackPost", data, size, count, user);
}

size_t WriteFileCallback(char* data, size_t size, size_t count, void* user) {
    size_t bytes = size * count;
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
    response.assign(chunk);
    return true;
}

}  // namespace

bool VxCurlDownloader::globalInit() { return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; }

void VxCurlDownloader::globalCleanup() { curl_global_cleanup(); }

void VxCurlDownloader::setStallTimeoutMs(uint32_t ms) { net::setStallTimeoutMs(ms); }

bool VxCurlDownloader::downloadMemory(const std::string& url, std::string& response, const std::atomic<bool>* stop) {
    NLOG(L"VxCurlDownloader::downloadMemory start");
    const char* function = "VxCurlDownloader::downloadMemory";
    net::CurlTransfer transfer(function, stop);
    if (!transfer.begin(url, kMaxOtherRedirects)) return false;
    std::string chunk;
    curl_easy_setopt(transfer.handle(), CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
    curl_easy_setopt(transfer.handle(), CURLOPT_WRITEDATA, &chunk);
    return performIntoMemory(transfer, function, chunk, response);
}

bool VxCurlDownloader::postRequest(const std::string& url, const std::string& body, std::string& response,
                                   const std::vector<std::string>& headers, const std::atomic<bool>* stop) {
    NLOG(L"VxCurlDownloader::postRequest start");
    const char* function = "VxCurlDownloader::postRequest";
    net::CurlTransfer transfer(function, stop);
    if (!transfer.begin(url, kMaxOtherRedirects)) return false;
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
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(utf8Body.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kPostConnectTimeoutMs);
    return performIntoMemory(transfer, function, chunk, response);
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
