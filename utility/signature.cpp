/*
 * Checks Ed25519 signatures over exact document bytes and parses UTC timestamps. verifySignature
 * decodes the base64 signature with decodeBase64, which validates the whole text before handing it
 * to EVP_DecodeBlock, then tries each raw key through OpenSSL's one-shot verify. parseUtcTime
 * reads fixed-width fields, range-checks them and turns the date into a day count with
 * daysFromCivil before adding the time of day.
 */
#include "utility/signature.h"

#include <openssl/evp.h>

#include <memory>

namespace utility {

namespace {

// A text of only blanks gives an empty view, which decodeBase64 then rejects.
std::string_view trimmed(std::string_view text) {
    const char* blank = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// Only the standard alphabet; the URL-safe '-' and '_' are refused, and '=' is handled apart as
// padding.
bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A key of the wrong length is refused before OpenSSL sees it. Ed25519 is verified in one shot
// with no separate digest, hence the null digest at init.
bool verifyWithKey(const std::string& document, const std::string& signature, const std::string& key) {
    if (key.size() != kEd25519KeyBytes) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                    key.size()),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!pkey || !ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(document.data()), document.size()) == 1;
}

// Reads exactly `digits` decimal digits starting at `at`, so "07" gives 7; a short text or any
// non-digit fails.
bool readNumber(std::string_view text, size_t at, size_t digits, int& out) {
    if (at + digits > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // January and February count as months of the previous year, so the leap day falls at the end
    // of a year starting in March.
    y -= m <= 2;
    // Rounds toward minus infinity, so negative years land in the right 400-year era of 146097
    // days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // March is month 0 here; (153 * m + 2) / 5 sums the 31/30 pattern, e.g. April gives (153 + 2)
    // / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Expects a month from 1 to 12; parseUtcTime checks the month before calling, since its || stops
// at the first failed test.
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text, size_t size) {
    text = trimmed(text);
    // EVP_DecodeBlock skips blanks inside and pads with zero bytes: the text is checked whole first.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Char(text[i])) return std::nullopt;
    }
    // The decoded length must match exactly: 64 signature bytes need 88 characters with two '='
    // (88 / 4 * 3 - 2), and a 32-byte key needs 44 with one '='.
    if (text.size() / 4 * 3 - padding != size) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    // The block call counts the zero bytes that stand for padding, so its count is compared with
    // the full three-per-four size before the resize drops them.
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n != int(out.size())) return std::nullopt;
    out.resize(size);
    return out;
}

bool verifySignature(const std::string& document, std::string_view signatureText,
                     const std::vector<std::string>& keys) {
    // An empty key list, or a signature that does not decode to 64 bytes, gives false.
    std::optional<std::string> signature = decodeBase64(signatureText, kEd25519SignatureBytes);
    if (!signature) return false;
    for (const std::string& key : keys) {
        if (verifyWithKey(document, *signature, key)) return true;
    }
    return false;
}

std::optional<int64_t> parseUtcTime(std::string_view text) {
    int year, month, day, hour, minute, second;
    // The size test first guarantees that index 19 and every fixed field exist.
    if (text.size() < 20 || !readNumber(text, 0, 4, year) || text[4] != '-' || !readNumber(text, 5, 2, month) ||
        text[7] != '-' || !readNumber(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') ||
        !readNumber(text, 11, 2, hour) || text[13] != ':' || !readNumber(text, 14, 2, minute) || text[16] != ':' ||
        !readNumber(text, 17, 2, second))
        return std::nullopt;
    size_t at = 19;
    // Fraction digits are skipped and never add to the result; a '.' with no digit after it is
    // refused.
    if (text[at] == '.') {
        size_t digits = 0;
        while (++at < text.size() && text[at] >= '0' && text[at] <= '9') ++digits;
        if (digits == 0) return std::nullopt;
    }
    std::string_view zone = text.substr(at);
    if (zone != "Z" && zone != "z" && zone != "+00:00") return std::nullopt;
    // A second of 60 is accepted, so a leap second parses as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace utility
