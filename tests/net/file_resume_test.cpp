// Both HTTP clients continue a cut-off download from its partial file, against the local server.
#include <gtest/gtest.h>

#include <functional>

#include "net/http_downloader.h"
#include "net/vx_curl_downloader.h"
#include "support/log_capture.h"
#include "support/server_fixture.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

using namespace testing_support;

namespace {

// One download client under a test name. The function returns whether the download succeeded and
// writes through the pointer whether it continued the partial file.
struct ResumingClient {
    const char* name;
    std::function<bool(const std::string& url, const std::string& path, bool* resumed)> download;
};

// Both clients sit behind the same signature, so every test runs the same steps against each of
// them.
const ResumingClient kResumingClients[] = {
    {"platform client",
     [](const std::string& url, const std::string& path, bool* resumed) {
         net::CHttpDownloader downloader;
         return downloader.resumeToFile(utility::utf8ToWide(url), utility::utf8ToWide(path), nullptr, resumed);
     }},
    {"libcurl",
     [](const std::string& url, const std::string& path, bool* resumed) {
         // libcurl's static entry point needs no object. The process-wide init for it is done in
         // SetUpTestSuite.
         return VxCurlDownloader::resumeFile(utility::utf8ToWide(path), url, {}, nullptr, resumed);
     }},
};

class FileResume : public ServerFixture {
protected:
    // The libcurl global init runs before the suite's server starts, and the cleanup runs only
    // after the server has stopped.
    static void SetUpTestSuite() {
        VxCurlDownloader::globalInit();
        ServerFixture::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        ServerFixture::TearDownTestSuite();
        VxCurlDownloader::globalCleanup();
    }
    // The requests for one path, in the order the server recorded them.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<RecordedRequest> out;
        for (auto& r : server().requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
};

// Every byte is XORed with the same non-zero constant, so the result differs from the input at
// every position but keeps its length.
std::string changed(std::string bytes) {
    for (char& c : bytes) c = char(c ^ 0x5A);
    return bytes;
}

// The first download is cut at 60 % of v1 (the server closes the connection: no clock decides it); what the second one ends with depends on what the server does
// by then.
TEST_F(FileResume, ACutDownloadContinuesOnlyWhereTheServerSendsTheSameFile) {
    const std::string v1 = patternBytes(1000000);
    // v2 differs from v1 at every offset, so wrongly joining v1's first 600000 bytes to v2 could
    // never match v2.
    const std::string v2 = changed(patternBytes(1100000));
    server().addFile("v1.bin", v1);
    server().addFile("v2.bin", v2);
    // With the same tag and ranges, the download continues. Without range support, or with a new
    // tag, the whole file arrives again and resumed is false.
    struct Case {
        const char* name;
        const char* route;
        const std::string& expected;
        bool resumed;
    } cases[] = {
        {"same file", R"({"file": "v1.bin", "etag": "\"v1\"", "ranges": true})", v1, true},
        {"ranges no longer offered", R"({"file": "v1.bin", "etag": "\"v1\""})", v1, false},
        {"the file changed", R"({"file": "v2.bin", "etag": "\"v2\"", "ranges": true})", v2, false},
    };
    for (const auto& client : kResumingClients) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(client.name) + ": " + c.name);
            // Each client and case gets its own partial file, so no run continues another run's
            // bytes.
            std::string path = dir.file(std::string(client.name) + c.name + ".part");
            // The server closes the connection after 600000 bytes, which is 60 % of v1.
            ASSERT_TRUE(server().setRoute("/setup.bin",
                                          R"({"file": "v1.bin", "etag": "\"v1\"", "ranges": true, "truncate_after": 600000})"));
            // resumed is preset to true, so a client that fails to write false is caught.
            bool resumed = true;
            ASSERT_FALSE(client.download(url("/setup.bin"), path, &resumed));
            EXPECT_FALSE(resumed);
            EXPECT_EQ(readFile(path), v1.substr(0, 600000)) << "every byte received stays in the partial file";

            // Only now does the route switch to what the case serves.
            ASSERT_TRUE(server().setRoute("/setup.bin", c.route));
            ASSERT_TRUE(client.download(url("/setup.bin"), path, &resumed)) << log.dump();
            EXPECT_EQ(resumed, c.resumed);
            EXPECT_TRUE(readFile(path) == c.expected) << "wrong content, " << readFile(path).size() << " bytes";
            auto requests = requestsTo("/setup.bin");
            ASSERT_FALSE(requests.empty());
            // The second request always asks for the rest with the old tag as If-Range; the
            // server's answer decides the outcome.
            EXPECT_EQ(requests.back().header("Range"), "bytes=600000-");
            EXPECT_EQ(requests.back().header("If-Range"), "\"v1\"");
        }
    }
}

// The file shrank under the same tag: the rest asked for does not exist (416). Kept, the partial file would
// be asked for again by every later attempt.
TEST_F(FileResume, ARangeTheServerCannotServeDropsThePartialFile) {
    const std::string bytes = patternBytes(300000);
    server().addFile("setup.bin", bytes);
    server().addFile("short.bin", bytes.substr(0, 100000));
    for (const auto& client : kResumingClients) {
        SCOPED_TRACE(client.name);
        std::string path = dir.file(std::string(client.name) + ".part");
        // The first download is cut after 150000 of the 300000 bytes.
        ASSERT_TRUE(server().setRoute("/setup.bin", R"({"etag": "\"v1\"", "ranges": true, "truncate_after": 150000})"));
        ASSERT_FALSE(client.download(url("/setup.bin"), path, nullptr));
        ASSERT_TRUE(server().setRoute("/setup.bin", R"({"file": "short.bin", "etag": "\"v1\"", "ranges": true})"));
        // The request for bytes 150000 onwards of a 100000-byte file under the same tag cannot be
        // served, so the attempt fails and the partial file must be gone.
        EXPECT_FALSE(client.download(url("/setup.bin"), path, nullptr));
        EXPECT_FALSE(utility::ufile::exists(utility::utf8ToWide(path)));
        EXPECT_TRUE(log.contains(L"the partial file is dropped")) << log.dump();
        // With no partial file left, the third attempt starts again from byte 0 and sends no
        // Range.
        ASSERT_TRUE(client.download(url("/setup.bin"), path, nullptr));
        EXPECT_EQ(server().requests().back().header("Range"), "");
        EXPECT_TRUE(readFile(path) == bytes.substr(0, 100000));
    }
}

TEST_F(FileResume, AFileServedWithoutValidatorIsNeverAskedInPieces) {
    const std::string bytes = patternBytes(300000);
    server().addFile("plain.bin", bytes);
    for (const auto& client : kResumingClients) {
        SCOPED_TRACE(client.name);
        std::string path = dir.file(std::string(client.name) + ".part");
        // The route offers ranges but no ETag, so the cut file carries no validator.
        ASSERT_TRUE(server().setRoute("/plain.bin", R"({"ranges": true, "truncate_after": 150000})"));
        ASSERT_FALSE(client.download(url("/plain.bin"), path, nullptr));
        ASSERT_TRUE(server().setRoute("/plain.bin", R"({"ranges": true})"));
        // Preset to true, so that only a client that actually reports a fresh start passes.
        bool resumed = true;
        ASSERT_TRUE(client.download(url("/plain.bin"), path, &resumed));
        EXPECT_FALSE(resumed);
        EXPECT_TRUE(readFile(path) == bytes);
        // Without a tag to check, the client asks for the whole file again instead of a piece.
        EXPECT_EQ(server().requests().back().header("Range"), "");
    }
}

}  // namespace
