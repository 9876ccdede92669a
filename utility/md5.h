#pragma once
// MD5 digests as 32 lower-case hex digits.
#include <string>

#include "platform/program_file.h"

namespace utility {

std::string md5Hex(const std::string& bytes);
// Digest of a file's content; empty when the file cannot be read.
std::string md5HexOfFile(const std::wstring& path);

// The same for any digest libcrypto knows by name ("MD5", "SHA256"); empty for an unknown name.
std::string digestHex(const char* algorithm, const std::string& bytes);
std::string digestHexOfFile(const char* algorithm, const std::wstring& path);
// The same for a program held open between its check and its start.
std::string digestHexOfProgram(const char* algorithm, const platform::ProgramFile& program);

}  // namespace utility
