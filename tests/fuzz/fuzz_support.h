#pragma once
// Shared by the fuzz targets: the input as text, and a log sink that formats every record and drops it
// (without a sink the log calls return before formatting, and hostile text in log records is part of
// what the targets should reach).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/log.h"
#include "utility/text_codec.h"

namespace fuzz {

inline std::string bytesOf(const uint8_t* data, size_t size) {
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

// UTF-8 decoding as the product does it for its own text files.
inline std::wstring textOf(const uint8_t* data, size_t size) { return utility::utf8ToWide(bytesOf(data, size)); }

// Keeps what a target read from being optimised away.
inline volatile size_t kept = 0;
inline void keep(size_t value) { kept = value; }

inline void quietLog() {
    common::setLogSink([](const char*, int, const wchar_t*) {});
}

// HOME and the XDG folders in a fresh folder, removed at exit: nothing a target does reaches the user's files.
inline void isolatedHome() {
    static std::string home;
    if (!home.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbaro-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    home = pattern;
    setenv("HOME", home.c_str(), 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        std::string folder = home + "/" + var;
        std::filesystem::create_directories(folder);
        setenv(var, folder.c_str(), 1);
    }
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    });
}

}  // namespace fuzz
