#pragma once
// Detached Ed25519 signatures over configuration documents, checked against a set of pinned public keys.
// Keys and signatures travel as standard base64 of their raw bytes (32 and 64 bytes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace utility {

// The raw bytes of standard base64 `text` (surrounding white space ignored), or nothing when the text is
// not base64 or does not decode to exactly `size` bytes.
std::optional<std::string> decodeBase64(std::string_view text, size_t size);

inline constexpr size_t kEd25519KeyBytes = 32;
inline constexpr size_t kEd25519SignatureBytes = 64;

// True when `signatureText` (base64 of a raw signature) is a valid signature of exactly `document` by any of
// `keys` (raw 32-byte public keys). A malformed signature or key never verifies.
bool verifySignature(const std::string& document, std::string_view signatureText, const std::vector<std::string>& keys);

// Seconds since the epoch of a UTC time written "YYYY-MM-DDTHH:MM:SSZ" (fractions of a second and "+00:00"
// accepted), or nothing for anything else, including an impossible date.
std::optional<int64_t> parseUtcTime(std::string_view text);

}  // namespace utility
