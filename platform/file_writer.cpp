#include "platform/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Downloads hand over pieces of 8 to 16 KiB; gathering a few saves system calls without holding much.
constexpr size_t kBufferSize = 64 * 1024;

// Every file this writer opens goes through here. Links are never followed: a link or a second name
// planted where a file of ours goes would otherwise have us write into someone else's file. A fresh file is
// always a new one (O_EXCL after removing the old name); a kept one must be a plain file of ours with one
// name.
int openForWriting(const std::string& path, FileWriter::Mode mode) {
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    struct stat old {};
    bool device = ::lstat(path.c_str(), &old) == 0 && S_ISCHR(old.st_mode);
    if (mode == FileWriter::Mode::Fresh && !device) {
        flags |= O_EXCL;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    }
    int fd;
    do {
        fd = ::openat(AT_FDCWD, path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 || (mode == FileWriter::Mode::Fresh && !device)) return fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Devices stand in for a full disk in tests; they have no second name to fear.
    bool plain = S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
    if (!plain && !S_ISCHR(st.st_mode)) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

}  // namespace

const char* stepName(FileWriter::Step step) {
    switch (step) {
        case FileWriter::Step::None: return "";
        case FileWriter::Step::Open: return "open";
        case FileWriter::Step::Cut: return "cut";
        case FileWriter::Step::Write: return "write";
        case FileWriter::Step::Flush: return "flush";
        case FileWriter::Step::Close: return "close";
    }
    return "";
}

FileWriter::FileWriter() = default;

FileWriter::~FileWriter() { close(); }

bool FileWriter::fail(Step step, int error) {
    failedStep_ = step;
    error_ = error;
    complete_ = false;
    return false;
}

bool FileWriter::open(const std::string& path, Mode mode) {
    close();
    failedStep_ = Step::None;
    error_ = 0;
    buffered_ = 0;
    fd_ = openForWriting(path, mode);
    if (fd_ < 0) {
        int error = errno;
        fail(Step::Open, error);
        errno = error;
        return false;
    }
    if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
    complete_ = true;
    return true;
}

bool FileWriter::startAt(uint64_t offset) {
    if (fd_ < 0) return false;
    if (!flushBuffer(Step::Write)) return false;
    struct stat st {};
    bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && ::ftruncate(fd_, off_t(offset)) != 0) return fail(Step::Cut, errno);
    if (::lseek(fd_, off_t(offset), SEEK_SET) < 0 && regular) return fail(Step::Cut, errno);
    return true;
}

bool FileWriter::write(const void* bytes, size_t count) {
    if (fd_ < 0) return false;
    if (count == 0) return true;
    if (buffered_ + count > kBufferSize && !flushBuffer(Step::Write)) return false;
    if (count >= kBufferSize) return writeAll(static_cast<const char*>(bytes), count) || fail(Step::Write, errno);
    std::memcpy(buffer_.get() + buffered_, bytes, count);
    buffered_ += count;
    return true;
}

bool FileWriter::flushBuffer(Step step) {
    size_t count = buffered_;
    // Gathered bytes that could not be written are dropped with the failure: the file is incomplete anyway.
    buffered_ = 0;
    return writeAll(buffer_.get(), count) || fail(step, errno);
}

bool FileWriter::writeAll(const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd_, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;  // a write that takes nothing and names no error is a full disk
            return false;
        }
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

bool FileWriter::close() {
    if (fd_ < 0) return complete_;
    flushBuffer(Step::Flush);
    // No retry on EINTR: the descriptor is gone either way, and a retry could close another thread's file.
    if (::close(fd_) != 0) fail(Step::Close, errno);
    fd_ = -1;
    return complete_;
}

}  // namespace platform
