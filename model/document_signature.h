#pragma once
// Whether a configuration document fetched with its detached signature ("<address>.sig") may be used.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Why the document is refused, or "" when it is accepted: its signature (nothing when none could be
// fetched) must be by one of `keys`, and its "not_after" (UTC, ISO 8601), when present, must lie after
// `now` (seconds since the epoch).
std::wstring signedDocumentRefusal(const std::string& document, const std::optional<std::string>& signature,
                                   const std::vector<std::string>& keys, int64_t now);

// Seconds since the epoch, now.
int64_t utcNow();
