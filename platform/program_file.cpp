/*
 * A file is opened once and judged through that same descriptor, which stays open so later reads
 * and a start by descriptor see exactly the checked file. open closes any earlier descriptor
 * first, and the destructor closes the last one.
 */
#include "platform/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ProgramFile::~ProgramFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ProgramFile::open(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    refusal_.clear();
    error_ = 0;
    // O_NOFOLLOW turns a final link into ELOOP, which is reported as a refusal. fstat below judges
    // the opened file, not its name.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        if (error_ == ELOOP) refusal_ = path + " is a link";
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
    } else if (!S_ISREG(st.st_mode)) {
        refusal_ = path + " is not a plain file";
    } else if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        refusal_ = path + " is owned by user " + std::to_string(st.st_uid);
    } else if (st.st_mode & 022) {
        refusal_ = path + " may be written by other users";
    } else {
        return true;
    }
    ::close(fd_);
    fd_ = -1;
    // A refusal without an errno gets EPERM, so error() is nonzero after every failed open.
    if (error_ == 0) error_ = EPERM;
    return false;
}

long ProgramFile::readAt(uint64_t offset, char* bytes, size_t count) const {
    if (fd_ < 0) return -1;
    for (;;) {
        ssize_t n = ::pread(fd_, bytes, count, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

}  // namespace platform
