#pragma once
// The log file: records are queued in memory and written by one writer thread in batches
// (every 500 ms, or at once when 10240 bytes are pending). The file is cut to its last 2 MiB
// when it reaches 50 MiB. A file that starts with a UTF-16 byte-order mark is emptied on open.
// Each batch is one write to a file opened for appending, so several processes may share the file
// without tearing each other's records.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace common {

class AsyncLogFile {
public:
    struct Limits {
        size_t flushThreshold = 10240;      // wakes the writer early
        size_t holdLimit = 1048576;          // pending beyond this: records are refused (a flood)
        uint64_t trimThreshold = 52428800;  // 50 MiB
        uint64_t trimKeep = 2097152;        // 2 MiB
        unsigned intervalMs = 500;
    };

    AsyncLogFile(std::string path, Limits limits);
    explicit AsyncLogFile(std::string path) : AsyncLogFile(std::move(path), Limits{}) {}
    ~AsyncLogFile();  // stops the writer after a last flush
    AsyncLogFile(const AsyncLogFile&) = delete;
    AsyncLogFile& operator=(const AsyncLogFile&) = delete;

    // Queues one finished record; dropped when more than holdLimit bytes are already pending (counted).
    void append(const std::string& record);

    // How many records were dropped since the last call, and starts counting again.
    size_t takeDroppedCount() { return dropped_.exchange(0); }

    // Writes what is pending and ends the writer thread. Later records are dropped. Idempotent.
    void stop();

    // The process-wide log file opened by openLogFile, or null.
    static AsyncLogFile* instance();

private:
    void writerLoop();
    void writeBatch(std::FILE*& file);

    const std::string path_;
    const Limits limits_;
    bool stopRequested_ = false;
    std::string pending_;
    std::atomic<size_t> pendingSize_{0};
    std::atomic<size_t> dropped_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread writer_;
    std::once_flag stopOnce_;
};

// Creates the process-wide log file for `path` (a UTF-8 path). Does nothing when the path is empty or a
// log file is already open. Its pending records are written when the process exits normally.
void openLogFile(const std::string& path);

// Writes the pending records of the process-wide log file and stops its writer (exit path).
void flushLogFile();

}  // namespace common
