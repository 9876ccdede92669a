#include "model/document_signature.h"

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/signature.h"

using namespace testing_support;

namespace {

// Signed with the first test key by the maker's own tool, as a published document would be.
std::string signatureOf(const std::string& document) {
    TempDir dir;
    writeFile(dir.file("doc"), document);
    if (runProgram({NIMBARO_SOURCE_DIR "/tools/sign/sign.sh", "sign",
                    NIMBARO_SOURCE_DIR "/tools/test_server/test-signing-key-1.pem", dir.file("doc")}) != 0)
        return "";
    return readFile(dir.file("doc.sig"));
}

// Freshness is judged only on a document whose signature holds, and a date that cannot be read ends it.
TEST(DocumentSignature, ASignedDocumentIsAcceptedOnlyWhileFresh) {
    const std::vector<std::string> keys = {*utility::decodeBase64(testSigningPublicKey(1), 32)};
    const int64_t now = *utility::parseUtcTime("2027-01-31T00:00:00Z");
    struct Case {
        const char* name;
        std::string document;
        const wchar_t* refusal;
    } cases[] = {
        {"no not_after", R"({"kvr9": {}})", L""},
        {"not_after one second ahead", R"({"not_after": "2027-01-31T00:00:01Z"})", L""},
        {"not_after is now", R"({"not_after": "2027-01-31T00:00:00Z"})", L""},
        {"not_after one second ago", R"({"not_after": "2027-01-30T23:59:59Z"})", L"document expired"},
        {"not_after as a number", R"({"not_after": 1801353600})", L"not_after unreadable"},
        {"not_after without its zone", R"({"not_after": "2099-01-31T00:00:00"})", L"not_after unreadable"},
        {"not_after inside a member is not the document's", R"({"kvr9": {"not_after": "2000-01-01T00:00:00Z"}})", L""},
        {"malformed, left to the reader", R"({"not_after": "2000-01-01T00:00:00Z")", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string signature = signatureOf(c.document);
        ASSERT_FALSE(signature.empty());
        EXPECT_EQ(signedDocumentRefusal(c.document, signature, keys, now), c.refusal);
        // Whatever the date says, an unsigned or changed document is refused for that first.
        EXPECT_EQ(signedDocumentRefusal(c.document, std::nullopt, keys, now), L"signature missing");
        EXPECT_EQ(signedDocumentRefusal(c.document + " ", signature, keys, now), L"signature invalid");
    }
}

}  // namespace
