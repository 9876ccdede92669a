/*
 * Computes hex digests with OpenSSL's EVP interface over a byte string, a file read in 64 KiB
 * chunks, or a platform::ProgramFile read by offset. All three look the algorithm up by name, feed
 * the bytes into one DigestContext and format the result with toHex. Any failure on the way
 * returns an empty string rather than a partial digest.
 */
#include "utility/md5.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "utility/ufile.h"

namespace utility {
namespace {

// Owns one EVP context for the length of a call and frees it on every return path; ctx is null
// when allocation failed, so each user checks it before use.
struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

// Two digits per byte, high half first: 0x3a gives "3a", so a 16-byte MD5 becomes 32 characters.
std::string toHex(const unsigned char* digest, unsigned len) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

}  // namespace

std::string digestHex(const char* algorithm, const std::string& bytes) {
    const EVP_MD* md = EVP_get_digestbyname(algorithm);
    DigestContext d;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    // The checks run in order and stop at the first failure, so an unknown name and a failed hash
    // step both give "".
    if (!md || !d.ctx || EVP_DigestInit_ex(d.ctx, md, nullptr) != 1 ||
        EVP_DigestUpdate(d.ctx, bytes.data(), bytes.size()) != 1 || EVP_DigestFinal_ex(d.ctx, digest, &len) != 1)
        return {};
    return toHex(digest, len);
}

std::string digestHexOfFile(const char* algorithm, const std::wstring& path) {
    const EVP_MD* md = EVP_get_digestbyname(algorithm);
    if (!md) return {};
    // The wide path is turned into UTF-8 bytes for fopen; the unique_ptr closes the file on each
    // early return.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(ufile::toNative(path).c_str(), "rb"), &std::fclose);
    if (!f) return {};
    DigestContext d;
    if (!d.ctx || EVP_DigestInit_ex(d.ctx, md, nullptr) != 1) return {};
    std::vector<char> buf(1 << 16);
    for (;;) {
        size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
        if (n > 0 && EVP_DigestUpdate(d.ctx, buf.data(), n) != 1) return {};
        // A short read ends the loop: for 70000 bytes the reads give 65536, then 4464, which is
        // less than the buffer and stops.
        if (n < buf.size()) break;
    }
    // A short read can also be an error; ferror tells them apart, so a read failure yields ""
    // instead of a digest of a prefix.
    if (std::ferror(f.get())) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_DigestFinal_ex(d.ctx, digest, &len) != 1) return {};
    return toHex(digest, len);
}

std::string digestHexOfProgram(const char* algorithm, const platform::ProgramFile& program) {
    const EVP_MD* md = EVP_get_digestbyname(algorithm);
    DigestContext d;
    if (!md || !d.ctx || EVP_DigestInit_ex(d.ctx, md, nullptr) != 1) return {};
    std::vector<char> buf(1 << 16);
    for (uint64_t offset = 0;;) {
        // The loop treats a negative count as failure and zero as the end, advancing the offset by
        // each count read.
        long n = program.readAt(offset, buf.data(), buf.size());
        if (n < 0) return {};
        if (n == 0) break;
        if (EVP_DigestUpdate(d.ctx, buf.data(), size_t(n)) != 1) return {};
        offset += uint64_t(n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_DigestFinal_ex(d.ctx, digest, &len) != 1) return {};
    return toHex(digest, len);
}

std::string md5Hex(const std::string& bytes) { return digestHex("MD5", bytes); }

std::string md5HexOfFile(const std::wstring& path) { return digestHexOfFile("MD5", path); }

}  // namespace utility
