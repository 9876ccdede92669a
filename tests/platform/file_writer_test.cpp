/*
 * Checks platform::FileWriter, which opens a file in Fresh or Keep mode, gathers small writes and
 * passes large ones straight through, can restart writing at an offset with startAt, and reports a
 * failure through failed(), failedStep() and error(). Tests drive the sequence open, write,
 * startAt, write, close and compare the file on disk with the expected bytes. They also read back
 * the failure state after opens that fail, writes to a full device, writes past a file-size limit,
 * and opens at a path where a link has been placed.
 */
#include "platform/file_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace {

using platform::FileWriter;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using Mode = FileWriter::Mode;
using Step = FileWriter::Step;

// Fills a buffer with letters whose 26-letter cycle shifts every 251 bytes, so a piece written at
// the wrong offset shows up as a mismatch; for example, i=0 gives 'a', i=1 gives 'h', i=250 gives
// 'i' and i=251 gives 'q' ((1757 + 1) % 26 = 16).
std::string patternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

TEST(PlatformFileWriter, ModesCutsAndOffsets) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // the file's content before open, nullopt: no file
        Mode mode;
        std::string first;              // written before startAt
        std::optional<uint64_t> cutAt;  // startAt's offset, nullopt: not called
        std::string then;               // written after startAt
        std::string after;
    } cases[] = {
        {"fresh empties what was there", "previous content", Mode::Fresh, "abc", std::nullopt, "", "abc"},
        {"fresh creates a missing file", std::nullopt, Mode::Fresh, "abc", std::nullopt, "", "abc"},
        {"keep creates a missing file", std::nullopt, Mode::Keep, "abc", std::nullopt, "", "abc"},
        {"keep writes over the start and leaves the rest", "0123456789", Mode::Keep, "ab", std::nullopt, "",
         "ab23456789"},
        {"a cut inside the file", "0123456789", Mode::Keep, "", 4, "ab", "0123ab"},
        {"a cut to nothing", "0123456789", Mode::Keep, "", 0, "", ""},
        {"a cut past the end fills with zeros", "0123", Mode::Keep, "", 6, "ab", std::string("0123\0\0ab", 8)},
        {"a cut takes the gathered bytes into account", std::nullopt, Mode::Fresh, "abcdef", 2, "Z", "abZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("f");
        if (c.before) writeFile(path, *c.before);
        FileWriter writer;
        ASSERT_TRUE(writer.open(path, c.mode));
        EXPECT_TRUE(writer.write(c.first.data(), c.first.size()));
        if (c.cutAt) {
            EXPECT_TRUE(writer.startAt(*c.cutAt));
        }
        EXPECT_TRUE(writer.write(c.then.data(), c.then.size()));
        EXPECT_TRUE(writer.close());
        EXPECT_TRUE(writer.close()) << "a second close repeats the answer";
        EXPECT_FALSE(writer.write("x", 1)) << "closed";
        // failed() stays false whenever every step succeeded.
        EXPECT_FALSE(writer.failed());
        EXPECT_EQ(readFile(path), c.after);
    }
}

// Small pieces are gathered and large ones go straight through; the file must hold every byte in order
// whatever the mix, also across the edge of what is gathered.
TEST(PlatformFileWriter, PiecesOfAnySizeArriveInOrder) {
    const std::string bytes = patternBytes(400000);
    // The sizes fall on both sides of 65536 and mix tiny pieces with large ones; each list repeats
    // in a cycle until all 400000 bytes are written.
    const std::vector<std::vector<size_t>> pieceSizes = {
        {1}, {4096}, {65535}, {65536}, {65537}, {300000}, {100, 70000, 3}, {65535, 1, 2},
    };
    for (const auto& sizes : pieceSizes) {
        std::string trace;
        for (size_t s : sizes) trace += std::to_string(s) + " ";
        SCOPED_TRACE("pieces of " + trace);
        TempDir dir;
        FileWriter writer;
        ASSERT_TRUE(writer.open(dir.file("f"), Mode::Fresh));
        for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
            // The last piece is cut to what remains; with pieces of 300000, for example, the
            // second piece is 100000.
            size_t n = std::min(sizes[i % sizes.size()], bytes.size() - at);
            ASSERT_TRUE(writer.write(bytes.data() + at, n));
            at += n;
        }
        ASSERT_TRUE(writer.close());
        // The comparison uses == rather than EXPECT_EQ, so a mismatch does not print 400000 bytes.
        EXPECT_TRUE(readFile(dir.file("f")) == bytes) << "the file differs from what was written";
    }
}

// Each path fails for its own reason, and in both modes errno and error() must equal that reason.
TEST(PlatformFileWriter, AFailedOpenSaysWhy) {
    TempDir dir;
    writeFile(dir.file("plain"), "x");
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {dir.file("missing/f"), ENOENT},
        {dir.path(), EISDIR},
        {dir.file("plain/f"), ENOTDIR},
    };
    for (const auto& c : cases) {
        for (Mode mode : {Mode::Fresh, Mode::Keep}) {
            SCOPED_TRACE(c.path + (mode == Mode::Fresh ? " fresh" : " keep"));
            FileWriter writer;
            // errno is zeroed so the check sees only the value set by this open.
            errno = 0;
            EXPECT_FALSE(writer.open(c.path, mode));
            EXPECT_EQ(errno, c.error) << "callers log errno after a failed open";
            EXPECT_EQ(writer.error(), c.error);
            EXPECT_EQ(writer.failedStep(), Step::Open);
            EXPECT_FALSE(writer.failed()) << "nothing was written that could be wrong";
            EXPECT_FALSE(writer.isOpen());
            EXPECT_FALSE(writer.write("x", 1));
            EXPECT_FALSE(writer.startAt(0));
            EXPECT_FALSE(writer.close());
        }
    }
    // The plain file that was used as a folder is left as it was.
    EXPECT_EQ(readFile(dir.file("plain")), "x");
}

TEST(PlatformFileWriter, ReopeningClosesThePreviousFileWithItsBytes) {
    TempDir dir;
    FileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("a"), Mode::Fresh));
    ASSERT_TRUE(writer.write("first", 5));
    // Opening again closes the first file together with its gathered bytes, so "a" already holds
    // "first" before the writer is ever closed.
    ASSERT_TRUE(writer.open(dir.file("b"), Mode::Fresh));
    EXPECT_EQ(readFile(dir.file("a")), "first");
    ASSERT_TRUE(writer.write("second", 6));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(readFile(dir.file("b")), "second");
}

// /dev/full opens, and fails every write that reaches it with ENOSPC, as a full disk does: bytes that were
// gathered fail at the close, a large piece at its write. Being a device it has no length to cut.
TEST(PlatformFileWriter, AFullDeviceFailsTheFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    struct Case {
        const char* name;
        size_t size;
        bool written;
        Step failedAt;
    } cases[] = {
        {"gathered bytes fail at the close", 100, true, Step::Flush},
        {"a large piece fails at its write", 256 * 1024, false, Step::Write},
    };
    for (const auto& c : cases) {
        for (Mode mode : {Mode::Fresh, Mode::Keep}) {
            SCOPED_TRACE(std::string(c.name) + (mode == Mode::Fresh ? ", fresh" : ", keep"));
            FileWriter writer;
            ASSERT_TRUE(writer.open("/dev/full", mode));
            // startAt(0) still reports success on the device.
            EXPECT_TRUE(writer.startAt(0));
            std::string bytes = patternBytes(c.size);
            // The 100-byte write is gathered and reports success, while the 256 KiB write reaches
            // the device and fails at once.
            EXPECT_EQ(writer.write(bytes.data(), bytes.size()), c.written);
            EXPECT_FALSE(writer.close());
            EXPECT_FALSE(writer.close()) << "a second close repeats the answer";
            EXPECT_TRUE(writer.failed());
            EXPECT_EQ(writer.failedStep(), c.failedAt);
            EXPECT_EQ(writer.error(), ENOSPC);
        }
    }
}

// A file-size limit stops writes the way a full disk does, but part-way: the kernel takes what fits (a
// short write) and fails the rest with EFBIG. Each case runs in a child, where the limit and the ignored
// SIGXFSZ stay; the child reports what it saw as one line through a pipe.
TEST(PlatformFileWriter, AFileSizeLimitFailsTheFile) {
    struct Case {
        const char* name;
        rlim_t limit;
        size_t size;
        std::string report;
    } cases[] = {
        {"gathered bytes fail at the close", 50, 100,
         "write=1 close=0 step=flush error=" + std::to_string(EFBIG) + " size=50"},
        {"a large piece fails at its write", 65536, 1024 * 1024,
         "write=0 close=0 step=write error=" + std::to_string(EFBIG) + " size=65536"},
        {"within the limit", 4096, 4096, "write=1 close=1 step= error=0 size=4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("f");
        std::string bytes = patternBytes(c.size);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            // SIGXFSZ is ignored so that writing past the limit fails with EFBIG instead of
            // killing the child.
            signal(SIGXFSZ, SIG_IGN);
            rlimit rl{c.limit, c.limit};
            // The exit codes 2, 3 and 4 tell the parent which step in the child failed, apart from
            // the report itself.
            if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(2);
            FileWriter writer;
            if (!writer.open(path, Mode::Fresh)) _exit(3);
            bool written = writer.write(bytes.data(), bytes.size());
            bool closed = writer.close();
            std::error_code ec;
            // The file's size shows how much the kernel accepted: 50 bytes in the first case and
            // 65536 in the second.
            auto size = std::filesystem::file_size(path, ec);
            char line[160];
            int n = std::snprintf(line, sizeof line, "write=%d close=%d step=%s error=%d size=%llu", int(written),
                                  int(closed), platform::stepName(writer.failedStep()), writer.error(),
                                  (unsigned long long)size);
            // _exit ends the child without running the exit handlers and test framework state it
            // inherited from the parent.
            _exit(write(pipeFds[1], line, size_t(n)) == n ? 0 : 4);
        }
        // The parent closes its write end, so read returns end-of-file once the child's end
        // closes.
        close(pipeFds[1]);
        std::string report;
        char buffer[256];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        EXPECT_EQ(report, c.report);
    }
}

}  // namespace

namespace {

// A link or a second name where our file goes must never lead a write into the file behind it.
TEST(PlatformFileWriter, PlantedLinksAndSecondNamesAreNeverWrittenThrough) {
    struct Case {
        const char* name;
        bool hardLink;  // else a symbolic link
        Mode mode;
        bool opens;  // Fresh makes a new file of its own in the link's place
    } cases[] = {
        {"symbolic link, fresh file", false, Mode::Fresh, true},
        {"symbolic link, kept partial file", false, Mode::Keep, false},
        {"second name, fresh file", true, Mode::Fresh, true},
        {"second name, kept partial file", true, Mode::Keep, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string victim = dir.file("bashrc"), planted = dir.file("Nimbaro.part");
        writeFile(victim, "export PS1='$ '\n");
        if (c.hardLink)
            std::filesystem::create_hard_link(victim, planted);
        else
            std::filesystem::create_symlink(victim, planted);
        FileWriter writer;
        // Keep refuses to open through either a symbolic link or a second hard link; Fresh opens,
        // and the file left at the path afterwards is a new one of its own.
        EXPECT_EQ(writer.open(planted, c.mode), c.opens);
        if (c.opens) {
            ASSERT_TRUE(writer.write("installer", 9));
            ASSERT_TRUE(writer.close());
            EXPECT_EQ(readFile(planted), "installer");
            EXPECT_FALSE(std::filesystem::is_symlink(planted));
        }
        // The file behind the link keeps its content in every case.
        EXPECT_EQ(readFile(victim), "export PS1='$ '\n");
    }
}

}  // namespace
