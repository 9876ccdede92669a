/*
 * Checks platform::ProgramFile, which opens a program file, refuses links, non-plain files, files
 * other users may write and, when run as root, files owned by another user, and gives spawnProcess
 * its descriptor so that the file that was checked is the one started.
 */
#include "platform/program_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/process.h"
#include "support/test_env.h"

namespace {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Writes an executable shell script that records its word and its first argument into "said" in
// the same folder.
std::string script(const TempDir& dir, const std::string& name, const std::string& says) {
    std::string path = dir.file(name);
    writeFile(path, "#!/bin/sh\necho " + says + " \"$1\" > " + dir.file("said") + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// What was checked is what runs: a program put in its place after the check is not started.
TEST(PlatformProgramFile, TheCheckedFileRunsWhateverItsNameMeansByThen) {
    TempDir dir;
    std::string installer = script(dir, "Nimbaro", "checked");
    platform::ProgramFile program;
    ASSERT_TRUE(program.open(installer)) << program.refusal();
    std::string content(64, '\0');
    long n = program.readAt(0, content.data(), content.size());
    ASSERT_GT(n, 0);
    EXPECT_EQ(content.substr(0, 9), "#!/bin/sh");

    std::string swapped = script(dir, "other", "swapped");
    // The rename puts a different script under the checked name after open, yet the child must
    // still write "checked".
    ASSERT_EQ(std::rename(swapped.c_str(), installer.c_str()), 0);
    platform::SpawnRequest request{installer, {"-silence"}, {}, {}};
    // programFd makes spawnProcess start the opened descriptor instead of looking up the name.
    request.programFd = program.descriptor();
    int error = 0;
    platform::Process child = platform::spawnProcess(request, &error);
    ASSERT_TRUE(child.valid()) << error;
    platform::WaitResult result = child.wait(30000);
    EXPECT_EQ(result.status, platform::WaitResult::Status::Ended);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(dir.file("said")), "checked -silence\n");
}

TEST(PlatformProgramFile, LinksAndFilesOthersCanWriteAreRefused) {
    TempDir dir;
    std::string real = script(dir, "real", "x");
    std::filesystem::create_symlink(real, dir.file("link"));
    std::string open = script(dir, "open", "x");
    ::chmod(open.c_str(), 0777);
    struct Case {
        std::string path;
        std::string refusal;
        int error;
    } cases[] = {
        {dir.file("link"), dir.file("link") + " is a link", ELOOP},
        {open, open + " may be written by other users", EPERM},
        {dir.path(), dir.path() + " is not a plain file", EPERM},
        {dir.file("missing"), "", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        platform::ProgramFile program;
        EXPECT_FALSE(program.open(c.path));
        EXPECT_EQ(program.refusal(), c.refusal);
        EXPECT_EQ(program.error(), c.error);
        EXPECT_EQ(program.descriptor(), -1);
    }
    // Only root can chown a file to uid 4242, so this case runs only as root.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(real.c_str(), 4242, 4242), 0);
        platform::ProgramFile program;
        EXPECT_FALSE(program.open(real));
        EXPECT_EQ(program.refusal(), real + " is owned by user 4242");
    }
}

}  // namespace
