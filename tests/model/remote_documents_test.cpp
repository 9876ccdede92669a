// The configuration documents come from the network: nothing in them may crash the reader.
#include <gtest/gtest.h>

#include <string>

#include "model/remote_documents.h"
#include "support/log_capture.h"

namespace {

std::string nested(size_t depth, bool closed) {
    std::string text(depth, '[');
    if (closed) text.append(depth, ']');
    return text;
}

// A valid object of exactly `size` bytes: {"kvr9":{"url":"https://h/x"},"pad":"..."}.
std::string objectOfSize(size_t size) {
    std::string head = R"({"kvr9":{"url":"https://h/x"},"pad":")";
    std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(RemoteDocuments, HostileDocumentsAreRefusedLikeMalformedOnes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool isObject;
        const wchar_t* logged;
    } cases[] = {
        // A recursive parser runs out of stack on these long before 1 MiB.
        {"160000 open brackets", nested(160000, false), false, L"malformed"},
        {"160000 nested arrays, closed", nested(160000, true), false, nullptr},
        {"deep array inside the variant member", R"({"kvr9":{"url":)" + nested(200000, true) + "}}", true, nullptr},
        {"one byte over 1 MiB", objectOfSize(kMaxDocumentBytes + 1), false, L"refused"},
        {"exactly 1 MiB", objectOfSize(kMaxDocumentBytes), true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        VariantDocument variant = readVariantDocument(c.bytes, 9, "test");
        EXPECT_EQ(variant.isObject, c.isObject);
        EXPECT_EQ(readOpenIdDocument(c.bytes, "test").isObject, c.isObject);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.dump();
        }
        if (c.isObject && c.bytes.size() == kMaxDocumentBytes) {
            EXPECT_EQ(variant.url, std::wstring(L"https://h/x"));
        } else if (c.isObject) {
            EXPECT_FALSE(variant.url) << "an array is not a string";
        }
    }
}

}  // namespace
