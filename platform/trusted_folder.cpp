/*
 * An absolute path is walked from "/" one folder at a time, each opened relative to the folder
 * just judged and checked for owner and write bits through its descriptor. A link is followed only
 * inside a folder no other user may write, up to eight deep, by restarting the walk on the
 * resolved path. folderRefusal only checks and accepts a missing piece. openTrustedFolder creates
 * missing folders and returns the last folder's descriptor.
 */
#include "platform/trusted_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

namespace {

// This counts links followed per walk; a ninth link is refused.
constexpr int kMaxLinks = 8;
// Returned when a piece is missing and nothing may be created. Being below -1, it lets callers
// tell it apart from a failure.
constexpr int kMissingIsOurs = -2;

// The pieces of an absolute path; ".." takes the piece before it away, as the walk from "/" would.
std::vector<std::string> piecesOf(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string piece = path.substr(start, slash - start);
        if (piece == "..") {
            // ".." above "/" stays at "/": "/a/../../b" gives {b}.
            if (!out.empty()) out.pop_back();
        } else if (!piece.empty() && piece != ".") {
            out.push_back(piece);
        }
        start = slash + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& pieces, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += "/" + pieces[i];
    // No pieces give "/", and {usr, lib} from 0 to 2 give "/usr/lib".
    return out.empty() ? "/" : out;
}

// "" when the open folder `fd` (shown as `shown`) may be on the way; `last`: it is the folder itself.
std::string judge(int fd, const std::string& shown, bool last) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return shown + " is not a folder";
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return shown + " is owned by user " + std::to_string(st.st_uid);
    // A folder others may write is allowed along the way only with the sticky bit, and never as
    // the final folder.
    if ((st.st_mode & 022) && (last || !(st.st_mode & S_ISVTX))) return shown + " may be written by other users";
    return {};
}

int walk(const std::string& path, bool create, int depth, std::string& refusal, int& error) {
    if (path.empty() || path[0] != '/') {
        refusal = path + " is not an absolute path";
        return -1;
    }
    std::vector<std::string> pieces = piecesOf(path);
    // O_PATH descriptors serve only as anchors for openat and fstat.
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    auto fail = [&](std::string why) {
        ::close(fd);
        refusal = std::move(why);
        return -1;
    };
    if (std::string why = judge(fd, "/", pieces.empty()); !why.empty()) return fail(why);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        std::string shown = joined(pieces, 0, i + 1);
        bool last = i + 1 == pieces.size();
        int next = ::openat(fd, piece.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            if (!create) {
                ::close(fd);
                return kMissingIsOurs;
            }
            // EEXIST means something made the folder meanwhile; what is there is then opened and
            // judged like any other folder.
            if (::mkdirat(fd, piece.c_str(), 0755) != 0 && errno != EEXIST) {
                error = errno;
                ::close(fd);
                return -1;
            }
            // The folder is opened O_RDONLY rather than O_PATH because fchmod needs a real
            // descriptor.
            next = ::openat(fd, piece.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A umask of 002 would leave it open to the group; the check below then sees what we set.
            struct stat made {};
            if (next >= 0 && ::fstat(next, &made) == 0 && made.st_uid == ::geteuid()) ::fchmod(next, 0755);
        }
        // ELOOP from O_NOFOLLOW, or ENOTDIR, may mean a link; a piece that is neither a link nor a
        // folder is refused.
        if (next < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            struct stat link {};
            if (::fstatat(fd, piece.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
                return fail(shown + " is not a folder");
            struct stat parent {};
            // Only we or root can have placed a link in a folder nobody else writes to.
            if (::fstat(fd, &parent) != 0 || (parent.st_mode & 022))
                return fail(shown + " is a link in a folder other users may write to");
            if (depth >= kMaxLinks) return fail(shown + " is one link too many");
            char target[4096];
            ssize_t n = ::readlinkat(fd, piece.c_str(), target, sizeof target - 1);
            if (n <= 0) return fail(shown + " is a link that cannot be read");
            std::string to(target, size_t(n));
            // A relative target is taken from the folder that holds the link. A link /x/a/b
            // pointing to "../c" gives "/x/a/../c", which piecesOf reduces to /x/c.
            if (to[0] != '/') to = joined(pieces, 0, i) + "/" + to;
            // The unwalked rest of the path is appended, and the walk restarts from "/", judging
            // every folder again.
            std::string rest = i + 1 < pieces.size() ? joined(pieces, i + 1, pieces.size()) : "";
            ::close(fd);
            return walk(to + rest, create, depth + 1, refusal, error);
        }
        if (next < 0) {
            error = errno;
            ::close(fd);
            return -1;
        }
        ::close(fd);
        fd = next;
        // Each folder is judged through its open descriptor, so the check and the next openat see
        // the same folder.
        if (std::string why = judge(fd, shown, last); !why.empty()) return fail(why);
    }
    return fd;
}

}  // namespace

std::string folderRefusal(const std::string& path) {
    std::string refusal;
    int error = 0;
    int fd = walk(path, false, 0, refusal, error);
    if (fd >= 0) ::close(fd);
    // Only -1 with no refusal is an errno failure; a missing piece (-2) leaves the refusal empty.
    if (fd == -1 && refusal.empty()) refusal = path + " cannot be checked, errno " + std::to_string(error);
    return refusal;
}

int openTrustedFolder(const std::string& path, std::string* refusal, int* error) {
    std::string why;
    int err = 0;
    int fd = walk(path, true, 0, why, err);
    // Both outputs are written even on success, with an empty refusal and error 0. The returned
    // descriptor is the caller's to pass to closeFolder.
    if (refusal) *refusal = why;
    if (error) *error = err;
    return fd;
}

void closeFolder(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace platform
