/*
 * Tests the resume pieces: parsing of a Content-Range value, PartialDownload's decision to append,
 * start fresh or refuse, and PartialFileWriter's positioning. A PartialDownload is given a file
 * path and an address, and onHead judges a response head. A later PartialDownload on the same path
 * reads what the earlier one recorded. From the record and the file's length it derives its offset
 * and the Range and If-Range headers it will send. The helpers whole and part build 200 and 206
 * heads for these checks.
 */
#include "net/http_resume.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/test_env.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

using namespace testing_support;
using net::PartialDownload;
using net::ResponseHead;
using Start = PartialDownload::Start;

namespace {

TEST(ContentRange, OnlyACompleteByteRangeIsRead) {
    struct Case {
        const char* value;
        bool ok;
        uint64_t first, last, total;
    } cases[] = {
        {"bytes 100-199/200", true, 100, 199, 200},
        {"bytes 0-0/1", true, 0, 0, 1},
        {"bytes 100-199/*", false, 0, 0, 0},
        {"bytes */200", false, 0, 0, 0},
        {"bytes 200-100/300", false, 0, 0, 0},
        {"bytes 100-300/200", false, 0, 0, 0},  // past the end
        {"items 1-2/3", false, 0, 0, 0},
        {"bytes 1-2", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        uint64_t first = 0, last = 0, total = 0;
        ASSERT_EQ(net::parseContentRange(c.value, first, last, total), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(total, c.total);
    }
}

// A 200 head in which an empty etag or date means none was sent and -1 means no length.
ResponseHead whole(const char* etag, const char* date, bool ranges, int64_t length) {
    ResponseHead h;
    h.status = 200;
    h.contentLength = length;
    h.etag = etag;
    h.lastModified = date;
    h.acceptsRanges = ranges;
    return h;
}

// A 206 head that accepts ranges and sets neither a date nor a length.
ResponseHead part(const char* etag, const char* range) {
    ResponseHead h;
    h.status = 206;
    h.etag = etag;
    h.contentRange = range;
    h.acceptsRanges = true;
    return h;
}

// A first download records its answer and is cut after 400 of 1000 bytes; the second one asks for the rest
// (or not) and judges the answer it gets.
TEST(PartialDownloadTest, ContinuesOnlyTheSameFileOfTheSameAddressExactlyWhereItEnds) {
    const char* kUrl = "https://127.0.0.1:1/setup.bin";
    const char* kDate = "Tue, 01 Dec 2026 10:00:00 GMT";
    // Each case gives the first answer, the address of the second download, the headers it must
    // send, the answer it then receives and the decision expected.
    struct Case {
        const char* name;
        ResponseHead first;
        const char* secondUrl;
        std::vector<std::string> expectedRequest;
        ResponseHead second;
        Start expected;
    } cases[] = {
        {"same file",
         whole("\"v1\"", "", true, 1000),
         kUrl,
         {"Range: bytes=400-", "If-Range: \"v1\""},
         part("\"v1\"", "bytes 400-999/1000"),
         Start::Append},
        {"dated only",
         whole("", kDate, true, 1000),
         kUrl,
         {"Range: bytes=400-", std::string("If-Range: ") + kDate},
         part("", "bytes 400-999/1000"),
         Start::Append},
        {"weak tag falls back to the date",
         whole("W/\"v1\"", kDate, true, 1000),
         kUrl,
         {"Range: bytes=400-", std::string("If-Range: ") + kDate},
         part("W/\"v1\"", "bytes 400-999/1000"),
         Start::Append},
        {"changed file sent whole",
         whole("\"v1\"", "", true, 1000),
         kUrl,
         {"Range: bytes=400-", "If-Range: \"v1\""},
         whole("\"v2\"", "", true, 1200),
         Start::Fresh},
        {"answer starts elsewhere",
         whole("\"v1\"", "", true, 1000),
         kUrl,
         {"Range: bytes=400-", "If-Range: \"v1\""},
         part("\"v1\"", "bytes 0-999/1000"),
         Start::Refused},
        {"answer of another tag",
         whole("\"v1\"", "", true, 1000),
         kUrl,
         {"Range: bytes=400-", "If-Range: \"v1\""},
         part("\"v2\"", "bytes 400-999/1000"),
         Start::Refused},
        {"answer of another length",
         whole("\"v1\"", "", true, 1000),
         kUrl,
         {"Range: bytes=400-", "If-Range: \"v1\""},
         part("\"v1\"", "bytes 400-1199/1200"),
         Start::Refused},
        {"answer stops short",
         whole("\"v1\"", "", true, 1000),
         kUrl,
         {"Range: bytes=400-", "If-Range: \"v1\""},
         part("\"v1\"", "bytes 400-499/1000"),
         Start::Refused},
        {"no ranges offered",
         whole("\"v1\"", "", false, 1000),
         kUrl,
         {},
         whole("\"v1\"", "", false, 1000),
         Start::Fresh},
        {"no validator", whole("", "", true, 1000), kUrl, {}, whole("", "", true, 1000), Start::Fresh},
        {"weak tag alone",
         whole("W/\"v1\"", "", true, 1000),
         kUrl,
         {},
         whole("W/\"v1\"", "", true, 1000),
         Start::Fresh},
        {"no length", whole("\"v1\"", "", true, -1), kUrl, {}, whole("\"v1\"", "", true, -1), Start::Fresh},
        {"another address",
         whole("\"v1\"", "", true, 1000),
         "https://127.0.0.1:1/other.bin",
         {},
         whole("\"v1\"", "", true, 1000),
         Start::Fresh},
        {"partial answer to a whole request",
         whole("\"v1\"", "", false, 1000),
         kUrl,
         {},
         part("\"v1\"", "bytes 400-999/1000"),
         Start::Refused},
    };
    // Example "same file": the strong tag "v1" produces Range bytes=400- and If-Range "v1". The
    // answer bytes 400-999/1000 starts at the offset, ends at total minus one and matches both the
    // tag and the length, so the result is Append. A weak tag is never sent: the date is sent in
    // its place, and with no date nothing is asked at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LogCapture log;
        std::wstring path = utility::utf8ToWide(dir.file("setup.part"));
        {
            PartialDownload first(path, kUrl);
            ASSERT_EQ(first.offset(), 0u);
            // The first download has no earlier record, so it starts at 0, and its head must give
            // Fresh.
            ASSERT_EQ(first.onHead(c.first), Start::Fresh);
        }
        // The first PartialDownload has been destroyed by this point. The file is made 400 bytes
        // long, so the second download sees 400 of the recorded 1000.
        writeFile(dir.file("setup.part"), std::string(400, 'x'));

        PartialDownload second(path, c.secondUrl);
        EXPECT_EQ(second.requestHeaders(), c.expectedRequest);
        // The offset is 400 only when a Range is sent; otherwise the download starts from 0.
        EXPECT_EQ(second.offset(), c.expectedRequest.empty() ? 0u : 400u);
        EXPECT_EQ(second.onHead(c.second), c.expected);
        uint64_t size = 0;
        // Append must report a total of 1000 and log the resume. Fresh must leave an empty file
        // and a record that restarts at 0. Refused must remove both the file and its record at
        // metaPath.
        switch (c.expected) {
            case Start::Append:
                EXPECT_EQ(second.totalLength(), 1000u);
                EXPECT_TRUE(log.contains(L"download resumed at 400 of 1000 bytes")) << log.dump();
                break;
            case Start::Fresh:
                // The old bytes must not survive under a new record: they belong to another answer.
                ASSERT_TRUE(utility::ufile::getFileSize(path, size));
                EXPECT_EQ(size, 0u);
                EXPECT_EQ(PartialDownload(path, c.secondUrl).offset(), 0u);
                break;
            case Start::Refused:
                EXPECT_FALSE(utility::ufile::exists(path));
                EXPECT_FALSE(utility::ufile::exists(PartialDownload::metaPath(path)));
                EXPECT_TRUE(log.contains(L"resume refused")) << log.dump();
                break;
        }
    }
}

// With a record of 1000, a file of 0, 1000 or 1500 bytes leaves nothing to continue, so the offset
// is 0.
TEST(PartialDownloadTest, AFileAsLongAsTheRecordOrEmptyStartsAfresh) {
    for (size_t size : {size_t(0), size_t(1000), size_t(1500)}) {
        SCOPED_TRACE(size);
        TempDir dir;
        std::wstring path = utility::utf8ToWide(dir.file("setup.part"));
        PartialDownload(path, "https://h/x").onHead(whole("\"v1\"", "", true, 1000));
        writeFile(dir.file("setup.part"), std::string(size, 'x'));
        EXPECT_EQ(PartialDownload(path, "https://h/x").offset(), 0u);
    }
}

// startAt(4) on "0123456789" followed by writing "ab" gives "0123ab": writing begins at the offset
// and the old tail is cut. startAt(0) with no write leaves the file empty.
TEST(PartialFileWriterTest, StartsAtTheGivenOffsetAndCutsWhatFollows) {
    TempDir dir;
    std::wstring path = utility::utf8ToWide(dir.file("f"));
    writeFile(dir.file("f"), "0123456789");
    net::PartialFileWriter writer;
    ASSERT_TRUE(writer.open(path));
    ASSERT_TRUE(writer.startAt(4));
    ASSERT_TRUE(writer.write("ab", 2));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(readFile(dir.file("f")), "0123ab");

    ASSERT_TRUE(writer.open(path));
    ASSERT_TRUE(writer.startAt(0));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(readFile(dir.file("f")), "");
}

}  // namespace
