/*
 * Checks platform::folderRefusal and platform::openTrustedFolder against folder trees built under
 * a fresh temporary directory. folderRefusal gives an empty string for an acceptable path, or a
 * message that names the offending folder by its absolute path. openTrustedFolder reports the same
 * message and returns a descriptor, after creating any missing folders, exactly when that message
 * is empty. The table test needs root so it can give folders to another user, and the second test
 * shows that created folders get mode 0755 whatever the umask.
 */
#include "platform/trusted_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
// Any uid other than root's would do; it reappears in the expected refusal text as "owned by user
// 4242".
constexpr uid_t kOtherUser = 4242;

void makeFolder(const std::string& path, mode_t mode, uid_t owner = 0) {
    fs::create_directories(path);
    // chmod runs after creation because create_directories applies the umask and never sets the
    // sticky bit; only the last folder of the path gets this mode.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    // Owner 0 leaves the folder as created, which under root means owned by root.
    if (owner != 0) {
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    }
}

// Folders of another user can only be made as root; CI runs as root.
TEST(PlatformTrustedFolder, FoldersOtherUsersCanChangeAreRefused) {
    ASSERT_EQ(::geteuid(), 0u) << "this test makes folders of another user and needs root";
    struct Case {
        const char* what;
        std::function<void(const std::string& base)> setUp;
        std::string path;     // below base
        std::string refusal;  // "" or what the refusal names, below base
    } cases[] = {
        {"own folders, the rest missing", [](const std::string& b) { makeFolder(b + "/a", 0755); }, "/a/b/c", ""},
        {"another user's folder on the way",
         [](const std::string& b) { makeFolder(b + "/srv/Nimbaro", 0755, kOtherUser); }, "/srv/Nimbaro/Nimbaro9",
         "/srv/Nimbaro is owned by user 4242"},
        {"a shared folder without the sticky bit", [](const std::string& b) { makeFolder(b + "/srv", 0777); },
         "/srv/Nimbaro", "/srv may be written by other users"},
        {"a group-writable folder", [](const std::string& b) { makeFolder(b + "/srv", 0775); }, "/srv/N",
         "/srv may be written by other users"},
        {"a sticky shared root with nothing of ours yet", [](const std::string& b) { makeFolder(b + "/srv", 01777); },
         "/srv/Nimbaro/Nimbaro9", ""},
        {"a sticky shared folder as the folder itself", [](const std::string& b) { makeFolder(b + "/srv", 01777); },
         "/srv", "/srv may be written by other users"},
        {"a link in a sticky shared folder",
         [](const std::string& b) {
             makeFolder(b + "/srv", 01777);
             makeFolder(b + "/mine", 0755);
             // The link itself is ours and points at our own folder, so the refusal comes from
             // where the link sits.
             fs::create_directory_symlink(b + "/mine", b + "/srv/Nimbaro");
         },
         "/srv/Nimbaro/Nimbaro9", "/srv/Nimbaro is a link in a folder other users may write to"},
        {"a link of ours to a folder of ours",
         [](const std::string& b) {
             makeFolder(b + "/real", 0755);
             // A relative target resolves against the link's own folder, so home points at
             // base/real.
             fs::create_directory_symlink("real", b + "/home");
         },
         "/home/Nimbaro", ""},
        {"a link of ours to another user's folder",
         [](const std::string& b) {
             makeFolder(b + "/theirs", 0755, kOtherUser);
             // The link is followed, so the refusal names the target folder rather than home.
             fs::create_directory_symlink(b + "/theirs", b + "/home");
         },
         "/home/Nimbaro", "/theirs is owned by user 4242"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        std::string base = dir.path();
        c.setUp(base);
        // For example "/srv may be written by other users" becomes the temporary path followed by
        // that text.
        std::string expected = c.refusal.empty() ? "" : base + c.refusal;
        EXPECT_EQ(platform::folderRefusal(base + c.path), expected);

        std::string refusal;
        int fd = platform::openTrustedFolder(base + c.path, &refusal);
        EXPECT_EQ(refusal, expected);
        // A descriptor is expected exactly when no refusal is expected.
        EXPECT_EQ(fd >= 0, expected.empty());
        if (fd >= 0) {
            ::close(fd);
            struct stat st {};
            // On success the whole path, including the parts that were missing, must now exist as
            // a directory.
            ASSERT_EQ(::stat((base + c.path).c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        }
        fs::remove_all(base + "/srv");  // the sticky folder's contents belong to other users
    }
}

TEST(PlatformTrustedFolder, FoldersWeMakeAreClosedToTheGroupWhateverTheUmask) {
    testing_support::TempDir dir;
    // Under umask 002 a plain mkdir would keep the group write bit; restoring the umask before
    // ASSERT_GE keeps a failure from leaking it into later tests.
    mode_t old = ::umask(002);
    std::string refusal;
    int fd = platform::openTrustedFolder(dir.path() + "/Nimbaro/Nimbaro9", &refusal);
    ::umask(old);
    ASSERT_GE(fd, 0) << refusal;
    ::close(fd);
    for (const char* folder : {"/Nimbaro", "/Nimbaro/Nimbaro9"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir.path() + folder).c_str(), &st), 0);
        // Masking with 07777 also covers the setuid, setgid and sticky bits, so the mode must be
        // exactly 0755.
        EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
    }
    EXPECT_EQ(platform::folderRefusal("relative/path"), "relative/path is not an absolute path");
}

}  // namespace
