#pragma once
// SHA-256 digests as 64 lower-case hex digits.
#include <string>

#include "utility/md5.h"

namespace utility {

inline std::string sha256Hex(const std::string& bytes) { return digestHex("SHA256", bytes); }
// Digest of a file's content; empty when the file cannot be read.
inline std::string sha256HexOfFile(const std::wstring& path) { return digestHexOfFile("SHA256", path); }

}  // namespace utility
