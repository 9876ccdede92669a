/*
 * Tests path helpers, directory creation, moving, removing and sizing files, the buffered
 * FileWriter, and the app-data and module folders. SetUp points the common log at captureSink so a
 * test can count failure messages and check how they begin, and TearDown detaches it. Each test
 * works inside its own TempDir, whose narrow paths are widened through w before they reach ufile.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "common/log.h"
#include "support/test_env.h"
#include "utility/ufile.h"

using namespace utility;
using testing_support::TempDir;

namespace {

// Cleared in SetUp, so it holds only what the current test logged; the sink ignores its first two
// arguments.
std::vector<std::wstring> g_logged;
void captureSink(const char*, int, const wchar_t* text) { g_logged.emplace_back(text); }

class UFile : public ::testing::Test {
protected:
    void SetUp() override {
        g_logged.clear();
        common::setLogSink(&captureSink);
    }
    void TearDown() override { common::setLogSink(nullptr); }
    // Widens each char to one wchar_t without decoding, which suits the ASCII names used here.
    std::wstring w(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    TempDir dir;
};

TEST_F(UFile, ParentDir) {
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"/a/b/", L"/a/"}, {L"/a/b", L"/a/"}, {L"/a/b/c.txt", L"/a/b/"},   {L"name", L""}, {L"/", L""},
        {L"", L""},         {L"/a", L"/"},     {L"C:\\a\\b\\", L"C:\\a\\"}, {L"C:\\", L""},
    };
    // The parent keeps its trailing separator, and a trailing separator on the input is ignored.
    // Both '/' and '\\' count, and a bare name or a root gives an empty result.
    for (const auto& c : cases) EXPECT_EQ(ufile::getParentDir(c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

TEST_F(UFile, FileName) {
    EXPECT_EQ(ufile::getFileName(L"/dir/setup.new.bin", false), L"setup.new");
    EXPECT_EQ(ufile::getFileName(L"/dir/setup.new.bin", true), L"setup.new.bin");
    EXPECT_EQ(ufile::getFileName(L"/dir/noext", false), L"noext");
    // A name with no directory part gives an empty result even with the extension kept; without
    // the extension, only the last one is cut.
    EXPECT_EQ(ufile::getFileName(L"bare.bin", true), L"");
    EXPECT_EQ(ufile::getFileName(L"/dir/", true), L"");
}

TEST_F(UFile, MakeDirCreatesParentsAndAcceptsExisting) {
    std::wstring deep = w(dir.path()) + L"/a/b/\x4E2D";
    EXPECT_TRUE(ufile::makeDir(deep));
    EXPECT_TRUE(ufile::exists(deep));
    // An existing folder counts as success and writes no log line.
    EXPECT_TRUE(ufile::makeDir(deep));
    EXPECT_TRUE(g_logged.empty());

    testing_support::writeFile(dir.file("file"), "x");
    // A regular file in the path makes creation fail with exactly one logged line.
    EXPECT_FALSE(ufile::makeDir(w(dir.file("file")) + L"/sub"));
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0].rfind(L"make dir failed! error = ", 0), 0u);
}

TEST_F(UFile, MoveFileReplacesOnlyWhenAsked) {
    testing_support::writeFile(dir.file("a"), "new");
    testing_support::writeFile(dir.file("b"), "old");
    // Flag 0 refuses to overwrite b; the log line names the flag and the error number.
    EXPECT_FALSE(ufile::moveFile(w(dir.file("a")), w(dir.file("b")), 0));
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_NE(g_logged[0].find(L"flag = 0 failed! error = 17."), std::wstring::npos) << g_logged[0].c_str();
    EXPECT_TRUE(
        ufile::moveFile(w(dir.file("a")), w(dir.file("b")), ufile::kMoveReplaceExisting | ufile::kMoveCopyAllowed));
    EXPECT_EQ(testing_support::readFile(dir.file("b")), "new");
    EXPECT_FALSE(ufile::exists(w(dir.file("a"))));
}

TEST_F(UFile, RemoveAndSize) {
    testing_support::writeFile(dir.file("f"), "12345");
    uint64_t size = 0;
    EXPECT_TRUE(ufile::getFileSize(w(dir.file("f")), size));
    EXPECT_EQ(size, 5u);
    EXPECT_FALSE(ufile::getFileSize(w(dir.path()), size)) << "a folder has no file size";
    EXPECT_TRUE(ufile::removeFile(w(dir.file("f"))));
    EXPECT_FALSE(ufile::getFileSize(w(dir.file("f")), size));
    // The second removal fails and is the test's only log line, so the earlier calls logged
    // nothing.
    EXPECT_FALSE(ufile::removeFile(w(dir.file("f"))));
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0].rfind(L"removeFile file from [ ", 0), 0u);
    EXPECT_FALSE(ufile::removeFile(w(dir.path()))) << "folders are not removed";
    EXPECT_TRUE(std::filesystem::exists(dir.path()));
}

TEST_F(UFile, FileWriterTruncatesAndWritesAll) {
    testing_support::writeFile(dir.file("out"), "previous content");
    FileWriter writer;
    // open truncates, so the earlier content is gone once three bytes are written.
    ASSERT_TRUE(writer.open(w(dir.file("out"))));
    EXPECT_TRUE(writer.write("abc", 3));
    writer.close();
    writer.close();
    EXPECT_FALSE(writer.write("x", 1));
    EXPECT_EQ(testing_support::readFile(dir.file("out")), "abc");
    // open does not create missing parent folders.
    EXPECT_FALSE(writer.open(w(dir.path()) + L"/missing/out"));
}

// /dev/full fails the bytes that reach it as a full disk does; each failure is logged once, with errno,
// where it happened.
TEST_F(UFile, FileWriterLogsAFullDiskOnce) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    struct Case {
        size_t size;
        bool written;
        std::wstring logged;
    } cases[] = {
        {100, true, L"flush error " + std::to_wstring(ENOSPC)},
        {256 * 1024, false, L"write error " + std::to_wstring(ENOSPC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        g_logged.clear();
        FileWriter writer;
        ASSERT_TRUE(writer.open(L"/dev/full"));
        std::string bytes(c.size, 'x');
        EXPECT_EQ(writer.write(bytes.data(), bytes.size()), c.written);
        // Both closes report failure, yet the vector comparison below demands a single log line.
        EXPECT_FALSE(writer.close());
        EXPECT_FALSE(writer.close());
        EXPECT_EQ(g_logged, std::vector<std::wstring>{c.logged});
    }
}

TEST_F(UFile, AppDataFollowsXdgStateHome) {
    testing_support::ScopedEnv state("XDG_STATE_HOME", dir.path() + "/state");
    EXPECT_EQ(ufile::getAppDataPath(), w(dir.path()) + L"/state");
    // With XDG_STATE_HOME unset, the path falls back to HOME followed by /.local/state.
    testing_support::ScopedEnv unset("XDG_STATE_HOME", std::nullopt);
    testing_support::ScopedEnv home("HOME", dir.path());
    EXPECT_EQ(ufile::getAppDataPath(), w(dir.path()) + L"/.local/state");
}

TEST_F(UFile, ModuleDirEndsWithSeparator) {
    std::wstring d = ufile::getModuleDir();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back(), L'/');
    EXPECT_TRUE(ufile::exists(d));
}

}  // namespace
