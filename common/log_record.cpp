/*
 * Turns one message into one line of the log file, and is the sink that queues it. writeLogRecord
 * stamps the local time and thread, buildLogRecord fits the header and text into kMaxRecordBytes,
 * and the process-wide AsyncLogFile receives the result.
 */
#include "common/log_record.h"

#include <cstdio>

#include "common/async_log_file.h"
#include "platform/utf8.h"

namespace common {

std::string buildLogRecord(const char* function, int line, std::wstring_view text, const platform::LocalTime& t,
                           uint32_t threadId) {
    char header[kMaxRecordBytes];
    int n = std::snprintf(header, sizeof header, "%02d-%02d\t%02d:%02d:%02d.%03d\t%04u\t%s\t(%d):", t.month, t.day,
                          t.hour, t.minute, t.second, t.millisecond, threadId, function ? function : "", line);
    if (n < 0) n = 0;
    // Keep room for "\r\n" even when a monstrous function name filled the header.
    size_t headerLen = std::min<size_t>(size_t(n), kMaxRecordBytes - 2);

    std::string record(header, headerLen);
    std::wstring_view cut = text.substr(0, std::min(text.size(), kMaxRecordTextLength));
    std::string utf8 = platform::wideToUtf8(cut);
    // Example: a 60-byte header leaves 962 bytes for text, and 511 wide characters can need 1533
    // UTF-8 bytes, so this cut can apply. A header capped at 1022 bytes leaves no room for text.
    size_t room = kMaxRecordBytes - 2 - headerLen;
    record.append(utf8, 0, platform::utf8PrefixLength(utf8, room));
    record.append("\r\n");
    return record;
}

void writeLogRecord(const char* function, int line, const wchar_t* text) {
    AsyncLogFile* file = AsyncLogFile::instance();
    if (!file) return;
    // Taking the count resets it, so each drop is reported once, before the next message.
    if (size_t dropped = file->takeDroppedCount()) {
        std::wstring note = L"log records dropped while the writer was behind: " + std::to_wstring(dropped);
        file->append(buildLogRecord("common::log", __LINE__, note, platform::localTime(), platform::currentThreadId()));
    }
    file->append(buildLogRecord(function, line, text ? std::wstring_view(text) : std::wstring_view(),
                                platform::localTime(), platform::currentThreadId()));
}

}  // namespace common
