#pragma once
// What the fault-matrix tables share: where the installer finds its documents and its installer on the test
// server, the bad hosts a row can send a request to, the shortened stall time-outs and the rows' names.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_server.h"
#include "utility/md5.h"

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

// Sets the served server's routes for a row of the model's or the window's table: both configuration
// documents name the installer at `installerUrl` (its MD5, or a wrong one for the "wrong MD5" row) and answer
// with the row's switches when the row hits the documents; the installer gets the row's switches when the row
// hits it on this server (`installerHere`). "$DOC" in the switches stands for the good document.
template <typename Row>
bool setRowRoutes(const testing_support::TestServer& server, const Row& row, const std::string& installerUrl,
                  const std::string& installer, bool installerHere) {
    std::string md5 =
        std::string(row.fault) == "wrong MD5" ? "0123456789abcdef0123456789abcdef" : utility::md5Hex(installer);
    std::string document = R"({"kvr9": {"ver": "9.1", "url": ")" + installerUrl + R"(", "md5": ")" + md5 +
                           R"("}, "title": "Fault Matrix"})";
    std::string switches = replaced(row.route, "$DOC", testing_support::jsonQuoted(document));
    bool ownBody = switches.find("\"body\"") != std::string::npos || switches.find("\"json\"") != std::string::npos ||
                   switches.find("\"size\"") != std::string::npos;
    std::string separator = switches.empty() ? "" : ", ";
    std::string good = R"({"json": )" + document + "}";
    std::string faulty = "{" + switches + (ownBody ? "" : separator + R"("json": )" + document) + "}";
    const std::string& documents = row.side == Side::Documents ? faulty : good;
    if (!server.setRoute(kVariantPath, documents) || !server.setRoute(kOpenIdPath, documents)) return false;
    if (row.side == Side::Installer && installerHere)
        return server.setRoute(kInstallerPath, "{" + switches + separator + R"("file": "setup.bin"})");
    return true;
}

}  // namespace fault_matrix
