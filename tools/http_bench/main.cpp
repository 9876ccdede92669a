// Downloads one large file from the local HTTPS server with each client and with the curl command-line
// tool, and prints the throughput of each side by side.
//
//   build/tools/http_bench/http_bench [MiB, default 100]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "net/http_downloader.h"
#include "net/vx_curl_downloader.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"

using namespace testing_support;

namespace {

// ok is true only when the client reported success and the bytes matched. seconds covers only the
// client call.
struct Result {
    const char* name;
    const char* note;
    bool ok = false;
    double seconds = 0;
};

// `run` downloads into `body` or into `file`; the bytes are checked after the clock stopped.
using Run = std::function<bool(std::string& body, const std::string& file)>;

// The file is removed before and after each run, so no client starts with a leftover or partial
// file and no copy is left on disk. The clock covers only run; comparing against the expected
// bytes happens after it stops.
Result measure(const char* name, const char* note, const std::string& expected, const std::string& file,
               const Run& run) {
    Result r{name, note};
    std::remove(file.c_str());
    std::string body;
    auto start = std::chrono::steady_clock::now();
    bool done = run(body, file);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A client that filled no body is judged by the file it wrote.
    if (body.empty()) body = readFile(file);
    r.ok = done && body == expected;
    std::remove(file.c_str());
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // atol gives 0 for a non-numeric argument, which the next check rejects along with negative
    // sizes.
    long mib = argc > 1 ? std::atol(argv[1]) : 100;
    if (mib <= 0) {
        std::fprintf(stderr, "usage: %s [MiB]\n", argv[0]);
        return 2;
    }
    IsolatedHome home;
    TestServer server;
    if (!server.ok()) {
        std::fprintf(stderr, "the local server did not start\n");
        return 1;
    }
    // For example, 100 MiB is 100 * 1024 * 1024 = 104857600 bytes.
    std::string bytes = patternBytes(size_t(mib) * 1024 * 1024);
    server.addFile("large.bin", bytes);
    ScopedEnv deployment("NIMBARO_DEPLOYMENT", server.writeDeploymentFile());
    // Reloading after the environment variable is set makes the deployment settings come from the
    // local server's file.
    utility::Deployment::reload();
    VxCurlDownloader::globalInit();

    TempDir out;
    const std::string url = server.url("/large.bin");
    const std::wstring wideUrl = utility::utf8ToWide(url);
    const std::string file = out.file("large.bin");
    // The clients run one after another, in this order, while the array is initialised.
    Result results[] = {
        measure("VxCurlDownloader::downloadFile", "capped at 20 MiB/s", bytes, file,
                [&](std::string&, const std::string& f) {
                    return VxCurlDownloader::downloadFile(utility::utf8ToWide(f), url, {});
                }),
        measure("VxCurlDownloader::downloadMemory", "", bytes, file,
                [&](std::string& body, const std::string&) { return VxCurlDownloader::downloadMemory(url, body); }),
        measure("CHttpDownloader::downloadToFile", "", bytes, file,
                [&](std::string&, const std::string& f) {
                    // The downloader is constructed inside the timed call, so its set-up counts
                    // toward the time.
                    net::CHttpDownloader downloader;
                    return downloader.downloadToFile(wideUrl, utility::utf8ToWide(f), nullptr);
                }),
        measure("CHttpDownloader::downloadToMemory", "", bytes, file,
                [&](std::string& body, const std::string&) {
                    net::CHttpDownloader downloader;
                    return downloader.downloadToMemory(body, wideUrl);
                }),
        measure("curl command-line tool", "", bytes, file,
                [&](std::string&, const std::string& f) {
                    // -f makes HTTP errors give a non-zero exit, --noproxy "*" bypasses any proxy,
                    // and --cacert trusts the server's CA. Success means the exit code was exactly
                    // 0.
                    return runProgram({"/usr/bin/curl", "-s", "-f", "--noproxy", "*", "--cacert", server.caFile(), "-o",
                                       f, url},
                                      {}, 600000) == std::optional<int>(0);
                }),
    };
    // The global libcurl clean-up runs only after every libcurl-based run has finished.
    VxCurlDownloader::globalCleanup();

    std::printf("%ld MiB from %s\n\n", mib, url.c_str());
    std::printf("%-34s %9s %9s\n", "client", "seconds", "MiB/s");
    bool allOk = true;
    for (const Result& r : results) {
        if (r.ok) {
            // Throughput is mib divided by seconds; for example, 100 MiB in 4 s prints 25.0.
            std::printf("%-34s %9.2f %9.1f  %s\n", r.name, r.seconds, double(mib) / r.seconds, r.note);
        } else {
            std::printf("%-34s %9s %9s  %s\n", r.name, "-", "failed", r.note);
            allOk = false;
        }
    }
    // The exit code is 1 if any client failed or delivered different bytes.
    return allOk ? 0 : 1;
}
