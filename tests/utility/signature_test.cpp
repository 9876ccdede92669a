/*
 * Checks Ed25519 signature checking against pinned raw public keys, base64 decoding to an exact
 * length, the signing tool's output, and strict UTC time parsing. The base64 helper and KeyPair
 * use OpenSSL directly, so each case signs with a freshly made key and does not rely on the code
 * under test. verifySignature accepts a document only when one of the given 32-byte keys verifies
 * the base64 signature over its exact bytes.
 */
#include "utility/signature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "support/child_process.h"
#include "support/test_env.h"

namespace {

using utility::decodeBase64;
using utility::parseUtcTime;
using utility::verifySignature;

std::string base64(const std::string& raw) {
    // EVP_EncodeBlock writes four characters per three bytes plus a terminating NUL; 32 bytes take
    // 4*((32+2)/3) = 44 characters, plus one byte for the NUL.
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(raw.data()), int(raw.size()));
    // Resizing to the returned count drops the NUL.
    out.resize(size_t(n));
    return out;
}

// A fresh key pair made with the library, so each test signs for real.
struct KeyPair {
    // The key stays null if generation fails, which the test checks before signing.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
    KeyPair() {
        EVP_PKEY* made = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        EVP_PKEY_CTX_free);
        // The key is stored only when every step succeeded.
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 && EVP_PKEY_keygen(ctx.get(), &made) == 1) key.reset(made);
    }
    // The raw 32-byte public key is the form verifySignature takes.
    std::string publicKey() const {
        std::string raw(32, '\0');
        size_t size = raw.size();
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &size);
        return raw;
    }
    std::string sign(const std::string& document) const {
        std::string raw(64, '\0');
        size_t size = raw.size();
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // Ed25519 takes no separate digest, so null digest arguments and a single DigestSign over
        // the whole document are used.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(raw.data()), &size,
                       reinterpret_cast<const unsigned char*>(document.data()), document.size());
        // A 64-byte signature encodes to 88 base64 characters.
        return base64(raw);
    }
};

TEST(Signature, VerifiesOnlyTheExactDocumentByAPinnedKey) {
    KeyPair mine, other, third;
    ASSERT_TRUE(mine.key && other.key && third.key);
    const std::string doc = R"({"kvr9": {"url": "https://example.com/setup", "sha256": "ab"}})";
    const std::string good = mine.sign(doc);
    std::string changed = doc;
    // Flipping the lowest bit of one byte makes the smallest possible change to the document.
    changed[10] ^= 1;
    std::string flipped = good;
    // The sixth character is swapped for a different base64 letter, so the signature keeps its
    // length and alphabet.
    flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string document;
        std::string signature;
        std::vector<std::string> keys;
        bool valid;
    } cases[] = {
        {"good signature", doc, good, {mine.publicKey()}, true},
        {"document changed by one byte", changed, good, {mine.publicKey()}, false},
        {"a byte added at the end", doc + "\n", good, {mine.publicKey()}, false},
        {"signature changed", doc, flipped, {mine.publicKey()}, false},
        {"signed by another key", doc, other.sign(doc), {mine.publicKey()}, false},
        {"white space around the signature", doc, " \n\t" + good + "\r\n", {mine.publicKey()}, true},
        {"either of two keys: the first", doc, good, {mine.publicKey(), other.publicKey()}, true},
        {"either of two keys: the second", doc, other.sign(doc), {mine.publicKey(), other.publicKey()}, true},
        {"neither of two keys", doc, third.sign(doc), {mine.publicKey(), other.publicKey()}, false},
        {"no key at all", doc, good, {}, false},
        {"a key one byte short", doc, good, {mine.publicKey().substr(0, 31)}, false},
        {"empty signature", doc, "", {mine.publicKey()}, false},
        {"not base64", doc, std::string(86, '!') + "==", {mine.publicKey()}, false},
        {"white space inside the signature",
         doc,
         good.substr(0, 40) + " " + good.substr(40),
         {mine.publicKey()},
         false},
        {"signature one byte short",
         doc,
         base64(decodeBase64(good, 64).value_or("").substr(0, 63)),
         {mine.publicKey()},
         false},
        {"signature one byte long", doc, base64(decodeBase64(good, 64).value_or("") + "x"), {mine.publicKey()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verifySignature(c.document, c.signature, c.keys), c.valid);
    }
}

// What the maker publishes with tools/sign is what the installer accepts, byte for byte.
TEST(Signature, TheSigningToolMakesKeysAndSignaturesTheVerifierAccepts) {
    using namespace testing_support;
    TempDir dir;
    const std::string tool = NIMBARO_SOURCE_DIR "/tools/sign/sign.sh";
    // keygen writes the private key and prints the base64 public key, read from stdout.txt in the
    // working folder.
    ASSERT_EQ(runProgram({tool, "keygen", dir.file("maker.pem")}, {}, 60000, dir.path()), 0);
    auto key = decodeBase64(readFile(dir.file("stdout.txt")), 32);
    ASSERT_TRUE(key) << readFile(dir.file("stdout.txt"));
    // A second keygen over an existing key file must fail.
    EXPECT_NE(runProgram({tool, "keygen", dir.file("maker.pem")}), std::optional<int>(0)) << "a key is never replaced";
    const std::string doc = "{\"kvr9\": {\"url\": \"https://example.com/setup\"}}\n";
    writeFile(dir.file("tavrel"), doc);
    // sign writes the base64 signature next to the document, with a .sig suffix.
    ASSERT_EQ(runProgram({tool, "sign", dir.file("maker.pem"), dir.file("tavrel")}), 0);
    const std::string signature = readFile(dir.file("tavrel.sig"));
    EXPECT_TRUE(verifySignature(doc, signature, {*key}));
    EXPECT_FALSE(verifySignature(doc.substr(0, doc.size() - 1), signature, {*key})) << "the final newline is signed";
}

TEST(Signature, Base64DecodesToExactlyTheAskedLength) {
    // 32 bytes make a 44-character text with one pad.
    const std::string key(32, '\x5a');
    const std::string text = base64(key);  // 44 characters, one "="
    struct Case {
        std::string text;
        size_t size;
        bool decodes;
    } cases[] = {
        {text, 32, true},
        {"  " + text + "\n", 32, true},
        {text, 31, false},
        {text, 33, false},
        {text.substr(0, 40), 32, false},         // cut at a group boundary: 30 bytes
        {text.substr(0, 43), 32, false},         // padding missing
        {text.substr(0, 42) + "==", 32, false},  // two pads where one belongs: 31 bytes
        {"=" + text.substr(1), 32, false},
        {text.substr(0, 20) + "-" + text.substr(21), 32, false},  // URL-safe alphabet
        {"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " as " + std::to_string(c.size));
        // The decoded value must be exactly the asked size; any other length is refused.
        auto decoded = decodeBase64(c.text, c.size);
        EXPECT_EQ(decoded.has_value(), c.decodes);
        if (decoded && c.decodes) {
            EXPECT_EQ(*decoded, key);
        }
    }
}

// Offsets other than zero and a missing zone are refused, and fractional seconds are dropped.
TEST(Signature, UtcTimesParseOnlyWhenWholeAndPossible) {
    struct Case {
        const char* text;
        std::optional<int64_t> seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2027-01-31T00:00:00Z", 1801353600},
        {"2024-02-29T23:59:59Z", 1709251199},
        {"2027-01-31T00:00:00.250Z", 1801353600},
        {"2027-01-31T00:00:00+00:00", 1801353600},
        {"2023-02-29T00:00:00Z", std::nullopt},  // not a leap year
        {"2027-13-01T00:00:00Z", std::nullopt},
        {"2027-01-31T24:00:00Z", std::nullopt},
        {"2027-01-31T00:00:00", std::nullopt},  // no zone: local time is not a promise
        {"2027-01-31T00:00:00+01:00", std::nullopt},
        {"2027-01-31", std::nullopt},
        {"2027-01-31T00:00:00Zjunk", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case must parse to exactly the given seconds since the epoch, or fail to parse.
        EXPECT_EQ(parseUtcTime(c.text), c.seconds);
    }
}

}  // namespace
