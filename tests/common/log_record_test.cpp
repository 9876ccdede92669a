/*
 * Tests three pieces of the logging code. buildLogRecord turns a function name, a line, wide text,
 * a local time and a thread id into one UTF-8 record: a tab-separated header, the text, then CRLF.
 * log formats a printf-style wide message with typed arguments and hands the result to whatever
 * function setLogSink installed. functionName reduces a compiler's pretty signature to its
 * qualified name. The LogCall fixture installs captureSink before each test and removes it
 * afterwards, so g_seen holds only the current test's calls.
 */
#include <gtest/gtest.h>

#include "common/log.h"
#include "common/log_record.h"
#include "platform/utf8.h"

namespace {

// The header prints these fields zero-padded; the last one, 32, becomes the three-digit "032" that
// header() expects.
const platform::LocalTime kTime{2026, 3, 7, 9, 5, 4, 32};

// Builds the exact prefix buildLogRecord must produce for thread id 42: the id padded to four
// digits, the function, then the line in parentheses with a colon.
std::string header(const char* function, int line) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "03-07\t09:05:04.032\t0042\t%s\t(%d):", function, line);
    return buf;
}

TEST(LogRecord, HeaderTextAndLineEnd) {
    // Line breaks at the start of the text are kept verbatim, and one CRLF is still appended at
    // the end.
    EXPECT_EQ(common::buildLogRecord("wWinMain", 38, L"\r\n\r\n start run", kTime, 42),
              header("wWinMain", 38) + "\r\n\r\n start run\r\n");
}

TEST(LogRecord, ThreadIdHasAtLeastFourDigits) {
    // An id longer than four digits appears whole, so four is a minimum width, not a cut.
    std::string r = common::buildLogRecord("f", 1, L"x", kTime, 123456);
    EXPECT_NE(r.find("\t123456\t"), std::string::npos);
}

TEST(LogRecord, TextCutAfter511Characters) {
    std::wstring text(600, L'a');
    std::string r = common::buildLogRecord("f", 1, text, kTime, 42);
    // Only the first 511 characters survive, and the CRLF is still added after the cut.
    EXPECT_EQ(r, header("f", 1) + std::string(511, 'a') + "\r\n");
}

TEST(LogRecord, LongUtf8RecordIsCutAtCharacterBoundary) {
    // 500 CJK characters are 1500 bytes of UTF-8: more than a record may hold.
    std::wstring text(500, L'\x4E2D');
    std::string r = common::buildLogRecord("f", 1, text, kTime, 42);
    // U+4E2D takes three UTF-8 bytes, so the body's length must be a multiple of three and stay
    // within kMaxRecordBytes with the header and CRLF.
    ASSERT_LE(r.size(), common::kMaxRecordBytes);
    ASSERT_EQ(r.substr(r.size() - 2), "\r\n");
    std::string body = r.substr(header("f", 1).size(), r.size() - 2 - header("f", 1).size());
    EXPECT_EQ(body.size() % 3, 0u) << "a character was split";
    EXPECT_EQ(platform::utf8ToWide(body), std::wstring(body.size() / 3, L'\x4E2D'));
    // Being within three bytes of the limit shows the cut keeps as many whole characters as fit.
    EXPECT_GT(r.size(), common::kMaxRecordBytes - 3) << "the record should be filled up to the limit";
}

}  // namespace

namespace {

// Each entry pairs "function:line" with the text the sink received, in call order.
std::vector<std::pair<std::string, std::wstring>> g_seen;
void captureSink(const char* function, int line, const wchar_t* text) {
    g_seen.emplace_back(std::string(function) + ":" + std::to_string(line), text);
}

class LogCall : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        common::setLogSink(&captureSink);
    }
    // Removing the sink keeps later tests that use no fixture from appending to g_seen.
    void TearDown() override { common::setLogSink(nullptr); }
};

TEST_F(LogCall, FormatsWideStringsAndNumbers) {
    common::log("f", 7, L"path %s size %d", std::wstring(L"/tmp/\x4E2D"), 12);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].first, "f:7");
    EXPECT_EQ(g_seen[0].second, L"path /tmp/\x4E2D size 12");
}

TEST_F(LogCall, PercentInsideAnArgumentIsVerbatim) {
    common::log("f", 1, L"url %s", std::wstring(L"https://h/a%20b%s%d"));
    ASSERT_EQ(g_seen.size(), 1u);
    // Percent signs inside an argument are copied, never read again as conversions.
    EXPECT_EQ(g_seen[0].second, L"url https://h/a%20b%s%d");
}

TEST_F(LogCall, MismatchedConversionKeepsTheFormatText) {
    common::log("f", 1, L"count %d", std::wstring(L"not a number"));
    ASSERT_EQ(g_seen.size(), 1u);
    // When an argument does not fit its conversion, the format text is delivered unformatted.
    EXPECT_EQ(g_seen[0].second, L"count %d");
}

// Each argument reaches the conversion with the caller's own type: a 32-bit unsigned under "%d" wraps as
// printf's does, a 64-bit one keeps all its digits, a null text prints as "(null)".
TEST_F(LogCall, EachArgumentKeepsItsTypeThroughTheConversion) {
    enum Phase { First = 3 };
    const wchar_t* nullText = nullptr;
    const wchar_t* const expected[] = {
        L"-5 4000000000 -1 -9000000000000000000 18446744073709551615",
        L"ff 1.50 \x4E2D (null) view true 3",
    };
    // 4294967295u under %d prints -1, and size_t(-1) under %zu prints all twenty digits of the
    // 64-bit maximum.
    common::log("f", 1, L"%d %u %d %lld %zu", -5, 4000000000u, 4294967295u, -9000000000000000000LL,
                static_cast<size_t>(-1));
    // true under %s prints "true", and the enum value under %d prints 3.
    common::log("f", 2, L"%x %.2f %c %s %s %s %d", 255, 1.5, L'\x4E2D', nullText, std::wstring_view(L"view"), true,
                First);
    ASSERT_EQ(g_seen.size(), 2u);
    for (size_t i = 0; i < g_seen.size(); ++i) EXPECT_EQ(g_seen[i].second, expected[i]) << i;
}

TEST_F(LogCall, NoSinkIsHarmless) {
    common::setLogSink(nullptr);
    common::log("f", 1, L"dropped %d", 1);
    // With no sink installed, the call produces nothing and does not fail.
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(LogCall, MacroNamesTheQualifiedFunction) {
    struct Holder {
        static void method() { NLOG(L"x"); }
    };
    Holder::method();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_NE(g_seen[0].first.find("Holder::method:"), std::string::npos) << g_seen[0].first;
}

TEST(FunctionName, FromPrettySignatures) {
    struct Case {
        const char* pretty;
        const char* name;
    } cases[] = {
        {"bool utility::ufile::makeDir(const std::wstring&)", "utility::ufile::makeDir"},
        {"void DownloaderModel::runPlayer()", "DownloaderModel::runPlayer"},
        {"int main(int, char**)", "main"},
        {"static void {anonymous}::Holder::method()", "{anonymous}::Holder::method"},
        {"std::vector<int, std::allocator<int> > ns::f(int)", "ns::f"},
        {"const char* ns::C::name() const", "ns::C::name"},
        {"static void {anonymous}::T::TestBody()::Holder::method()", "{anonymous}::T::TestBody()::Holder::method"},
    };
    // The return type, "static", the outer parameter list and a trailing const are dropped, while
    // scopes such as "TestBody()" inside the qualified name are kept.
    for (const auto& c : cases) EXPECT_EQ(common::functionName(c.pretty), c.name) << c.pretty;
}

}  // namespace
