#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "common/async_log_file.h"
#include "support/test_env.h"

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

TEST(AsyncLogFile, AppendsToAnExistingFileAndFlushesOnStop) {
    TempDir dir;
    std::string path = dir.file("downloader.log");
    writeFile(path, "old\r\n");
    {
        common::AsyncLogFile log(path);
        log.append("one\r\n");
        log.append("two\r\n");
    }  // destruction writes what is pending
    EXPECT_EQ(readFile(path), "old\r\none\r\ntwo\r\n");
}

TEST(AsyncLogFile, Utf16ByteOrderMarkEmptiesTheFile) {
    TempDir dir;
    std::string path = dir.file("downloader.log");
    writeFile(path, std::string("\xFF\xFE"
                                "o\0l\0d\0",
                                8));
    {
        common::AsyncLogFile log(path);
        log.append("new\r\n");
    }
    EXPECT_EQ(readFile(path), "new\r\n");
}

TEST(AsyncLogFile, WritesInBatchesWithoutAStop) {
    TempDir dir;
    std::string path = dir.file("downloader.log");
    common::AsyncLogFile log(path);
    log.append("batched\r\n");
    // The writer wakes every interval; wait for the observable result, not for a fixed time.
    for (int i = 0; i < 500 && readFile(path) != "batched\r\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(readFile(path), "batched\r\n");
}

TEST(AsyncLogFile, TrimKeepsTheNewestTailAndGoesOn) {
    TempDir dir;
    std::string path = dir.file("downloader.log");
    common::AsyncLogFile::Limits limits;
    limits.trimThreshold = 1000;
    limits.trimKeep = 100;
    std::string old(990, 'x');
    old += "0123456789";
    writeFile(path, old);
    {
        common::AsyncLogFile log(path, limits);
        log.append("ABCDEFGHIJ");  // pushes the file to 1010 bytes
        log.stop();
    }
    std::string expected = (old + "ABCDEFGHIJ").substr(910);
    EXPECT_EQ(readFile(path), expected);

    // A second trim in a later batch still reads the tail of the file.
    {
        common::AsyncLogFile log(path, limits);
        log.append(std::string(950, 'y'));
    }
    EXPECT_EQ(readFile(path), std::string(100, 'y'));
}

TEST(AsyncLogFile, RecordsAfterStopAreDropped) {
    TempDir dir;
    std::string path = dir.file("downloader.log");
    common::AsyncLogFile::Limits limits;
    limits.intervalMs = 60000;  // only the stop wakes the writer
    common::AsyncLogFile log(path, limits);
    log.append("kept\r\n");
    log.stop();
    log.append("after stop\r\n");
    EXPECT_EQ(readFile(path), "kept\r\n");
}

TEST(AsyncLogFile, ConcurrentRecordsNeverInterleave) {
    TempDir dir;
    std::string path = dir.file("downloader.log");
    {
        common::AsyncLogFile::Limits limits;
        limits.flushThreshold = 1u << 26;  // keep every record
        limits.holdLimit = 1u << 26;
        common::AsyncLogFile log(path, limits);
        auto writer = [&log](char c) {
            std::string record(200, c);
            record += "\r\n";
            for (int i = 0; i < 2000; ++i) log.append(record);
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        a.join();
        b.join();
    }
    std::string content = readFile(path);
    ASSERT_EQ(content.size(), 2u * 2000u * 202u);
    for (size_t at = 0; at < content.size(); at += 202) {
        char c = content[at];
        ASSERT_TRUE(c == 'a' || c == 'b');
        ASSERT_EQ(content.substr(at, 202), std::string(200, c) + "\r\n") << "at byte " << at;
    }
}

// A burst far beyond one batch, faster than the writer wakes: nothing is lost.
TEST(AsyncLogFile, ABurstIsKeptWhole) {
    TempDir dir;
    std::string path = dir.file("downloader.log");
    {
        common::AsyncLogFile::Limits limits;
        limits.intervalMs = 60000;  // only the batch size and the stop wake the writer
        common::AsyncLogFile log(path, limits);
        auto writer = [&log](char c) {
            for (int i = 0; i < 400; ++i) log.append(std::string(118, c) + "\r\n");
        };
        std::thread a(writer, 'a'), b(writer, 'b'), c(writer, 'c');
        a.join();
        b.join();
        c.join();
        EXPECT_EQ(log.takeDroppedCount(), 0u);
    }
    EXPECT_EQ(readFile(path).size(), 3u * 400u * 120u);
}

// A flood holds at most holdLimit bytes in memory; beyond that records are dropped and counted, and the
// file stays under its trim size plus one batch.
TEST(AsyncLogFile, AFloodStaysBoundedAndCountsWhatItDropped) {
    TempDir dir;
    std::string path = dir.file("downloader.log");
    common::AsyncLogFile::Limits limits;
    limits.flushThreshold = 1024;
    limits.holdLimit = 8192;
    limits.trimThreshold = 65536;
    limits.trimKeep = 16384;
    limits.intervalMs = 10;
    {
        common::AsyncLogFile log(path, limits);
        std::atomic<bool> done{false};
        uintmax_t largest = 0;
        std::thread watcher([&] {
            std::error_code ec;
            while (!done) {
                uintmax_t size = std::filesystem::file_size(path, ec);
                if (!ec) largest = std::max(largest, size);
            }
        });
        auto writer = [&log] {
            for (int i = 0; i < 20000; ++i) log.append(std::string(98, 'f') + "\r\n");
        };
        std::thread a(writer), b(writer), c(writer);
        a.join();
        b.join();
        c.join();
        log.stop();
        done = true;
        watcher.join();
        EXPECT_LE(largest, limits.trimThreshold + limits.holdLimit + limits.flushThreshold + 100);
    }
    EXPECT_LE(readFile(path).size(), limits.trimThreshold);

    // Counting: with the writer asleep, the record past the limit is refused and counted once.
    common::AsyncLogFile::Limits tight;
    tight.holdLimit = 100;
    tight.intervalMs = 60000;
    common::AsyncLogFile log(dir.file("tight.log"), tight);
    for (int i = 0; i < 3; ++i) log.append(std::string(58, 't') + "\r\n");
    EXPECT_EQ(log.takeDroppedCount(), 1u);
    EXPECT_EQ(log.takeDroppedCount(), 0u);
}

}  // namespace

