#pragma once
// A downloaded program, held open from its check to its start: what was checked is what runs, whatever
// happens to its name in between.
//
// Threads: an object belongs to the one thread that uses it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class ProgramFile {
public:
    ProgramFile() = default;
    ~ProgramFile();
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;

    // Opens `path` (UTF-8) without following a link. Only a plain file of ours (or root's) that nobody else
    // may write is taken; otherwise false, with why in refusal() (or errno in error()).
    bool open(const std::string& path);
    // Up to `count` bytes from `offset`; 0 at the end, -1 on failure.
    long readAt(uint64_t offset, char* bytes, size_t count) const;
    // For SpawnRequest::programFd; -1 when nothing is open.
    int descriptor() const { return fd_; }
    const std::string& refusal() const { return refusal_; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    std::string refusal_;
    int error_ = 0;
};

}  // namespace platform
