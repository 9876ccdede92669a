#pragma once
// What the fault-matrix tables share: where the installer finds its documents and its installer on the test
// server, the bad hosts a row can send a request to, the shortened stall time-outs and the rows' names.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace fault_matrix {

inline const char* const kVariantPath = "/player_files/en/tavrel";
inline const char* const kOpenIdPath = "/player_files/openidconfig/12345.data";
inline const char* const kDefaultPath = "/download/package/Nimbaro9.0.exe";
inline const char* const kDefaultFile = kDefaultPath + 1;  // in the server's root
inline const char* const kInstallerPath = "/setup.bin";
// Stall time-outs instead of the product's 60 s. libcurl's is longer: it also watches the analytics posts,
// which a loaded machine must not lose.
inline constexpr unsigned kStallSeconds = 2;
inline constexpr uint32_t kCurlStallMs = 5000;

enum class Side { Documents, Installer };
// Where the hit request goes: the served route, a server whose CA is not trusted, the server stopped after
// the configuration, a port nobody listens on, a name that does not resolve.
enum class Host { Served, Untrusted, Gone, Refused, Unresolved };

// "installer: wrong MD5" in failure messages; rows have a `side` and a `fault`.
template <typename Row>
void printRow(const Row& row, std::ostream* out) {
    *out << (row.side == Side::Documents ? "documents: " : "installer: ") << row.fault;
}

// "Installer_wrong_MD5" as the test's name.
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info) {
    std::string name = info.param.side == Side::Documents ? "Documents_" : "Installer_";
    for (const char* c = info.param.fault; *c; ++c) name += std::isalnum((unsigned char)*c) ? *c : '_';
    return name;
}

// The rows for which `reachesInstallation` holds, or those for which it does not. The installation step kills
// the emulator's programs by name system-wide, so only the rows that reach it hold the emulator_processes
// lock: they are instantiated apart, as "Installing/...", the others as "Failing/...".
template <typename Row, size_t N, typename Predicate>
std::vector<Row> rowsWhere(const Row (&rows)[N], Predicate reachesInstallation, bool wanted) {
    std::vector<Row> picked;
    for (const Row& row : rows)
        if (bool(reachesInstallation(row)) == wanted) picked.push_back(row);
    return picked;
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace fault_matrix
