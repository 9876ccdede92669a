// http_fetch platform|libcurl URL FILE
//
// Downloads URL into FILE with one of the installer's two HTTP clients, the way the installer fetches the
// emulator installer (a resumable download with progress reporting), and nothing else, so that a
// benchmark can measure the process: its time, CPU and memory. The extra trusted CA comes from the
// deployment file named by NIMBARO_DEPLOYMENT. Exits with 0 when the download succeeded, after printing
// "transfer_s=<seconds>": the time from the request to the closed file, process start-up left out, like
// curl's %{time_total}.
#include <chrono>
#include <cstdio>
#include <string>

#include "net/http_downloader.h"
#include "net/http_sinks.h"
#include "net/vx_curl_downloader.h"
#include "utility/text_codec.h"

namespace {

// The installer's sink turns every piece into a progress figure; counting them costs about as much.
class CountingSink : public net::IHttpDownloadSink {
public:
    bool onDownloadProgress(const char*, unsigned, uint64_t received, uint64_t) override {
        received_ = received;
        return true;
    }
    uint64_t received_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s platform|libcurl URL FILE\n", argv[0]);
        return 2;
    }
    const std::string client = argv[1], url = argv[2];
    const std::wstring file = utility::utf8ToWide(argv[3]);
    std::remove(argv[3]);
    std::remove((std::string(argv[3]) + ".meta").c_str());
    bool ok = false;
    const auto started = std::chrono::steady_clock::now();
    if (client == "platform") {
        net::CHttpDownloader downloader;
        CountingSink sink;
        ok = downloader.resumeToFile(utility::utf8ToWide(url), file, &sink);
    } else if (client == "libcurl") {
        VxCurlDownloader::globalInit();
        int last = -1;
        ok = VxCurlDownloader::resumeFile(file, url, [&last](int percent) { last = percent; });
        VxCurlDownloader::globalCleanup();
    } else {
        std::fprintf(stderr, "unknown client %s\n", client.c_str());
        return 2;
    }
    std::printf("transfer_s=%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return ok ? 0 : 1;
}
