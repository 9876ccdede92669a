#pragma once
// Writing a file through a descriptor, for the file writers above platform/ (a fresh file, or the partial
// file of a download that continues where it stopped). Nothing is logged here: every failure keeps the
// step and errno, and the caller logs them.
//
// Threads: an object belongs to the one thread that uses it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class FileWriter {
public:
    enum class Mode {
        Fresh,  // created, or emptied when it exists
        Keep,   // created when missing; what is there stays until startAt() cuts it
    };
    enum class Step { None, Open, Cut, Write, Flush, Close };

    FileWriter();
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Opens `path` (UTF-8) for writing, after closing what was open (its answer is dropped). On failure
    // errno stays as the open left it, and error() gives it too.
    bool open(const std::string& path, Mode mode);
    // Cuts the file to `offset` bytes and writes from there on (0: the file starts anew). Devices have no
    // length to cut (/dev/full stands in for a full disk in tests): for them only the position moves.
    bool startAt(uint64_t offset);
    // Writes all `count` bytes or fails. Small writes are gathered, so a full disk may show only at close().
    bool write(const void* bytes, size_t count);
    // Writes what is gathered and closes. True when the file was opened and every step since open()
    // succeeded; later calls return the same answer.
    bool close();

    bool isOpen() const { return fd_ >= 0; }
    // A cut, write, flush or close failed since open(): the bytes on disk cannot be trusted.
    bool failed() const { return failedStep_ != Step::None && failedStep_ != Step::Open; }
    // The step that failed last and its errno; Step::None and 0 when none did.
    Step failedStep() const { return failedStep_; }
    int error() const { return error_; }

private:
    bool fail(Step step, int error);
    bool flushBuffer(Step step);
    bool writeAll(const char* bytes, size_t count);

    int fd_ = -1;
    bool complete_ = false;
    Step failedStep_ = Step::None;
    int error_ = 0;
    std::unique_ptr<char[]> buffer_;
    size_t buffered_ = 0;
};

// "open", "cut", "write", "flush" or "close", for log lines; "" for Step::None.
const char* stepName(FileWriter::Step step);

}  // namespace platform
