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

// Every file this writer opens goes through here, so a stricter open (O_NOFOLLOW, O_EXCL, or openat() from
// a folder descriptor instead of AT_FDCWD) is a change in this one place.
int openForWriting(const std::string& path, FileWriter::Mode mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == FileWriter::Mode::Fresh) flags |= O_TRUNC;
    int fd;
    do {
        fd = ::openat(AT_FDCWD, path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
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
