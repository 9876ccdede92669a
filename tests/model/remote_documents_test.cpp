// The configuration documents come from the network: nothing in them may crash the reader.
#include <gtest/gtest.h>

#include <string>

#include "model/package_name.h"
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

// Package names end up inside the emulator's "key=value|..." argument: a separator in one adds keys.
TEST(RemoteDocuments, PackageNamesWithSeparatorsOrBlanksAreRefused) {
    struct Case {
        const char* name;  // JSON string contents
        bool kept;
    } cases[] = {
        {"com.example.game", true},  {"com.abc|runapp=zzz|x=y", false},
        {"com.abc=x", false},        {"com.abc;S.x", false},
        {"com.a b", false},          {"com.a\\tb", false},
        {"com.a\\u0000b", false},    {"com.a\\u0085b", false},
        {"com.\u00e9t\u00e9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        std::string doc = std::string(R"({"runapp": ")") + c.name + R"(", "result": [{"app_package_name": ")" + c.name +
                          R"(", "app_download_url": "https://h/a.apk"}, {"gameid": "7"}]})";
        OpenIdDocument read = readOpenIdDocument(doc, "test");
        ASSERT_TRUE(read.isObject);
        ASSERT_EQ(read.apps.size(), c.kept ? 2u : 1u) << "the other packages stay";
        EXPECT_EQ(read.apps.back().gameId, L"7");
        EXPECT_EQ(read.runApp.has_value(), c.kept);
        EXPECT_EQ(log.contains(L"package name from the document refused"), !c.kept) << log.dump();
    }
    EXPECT_TRUE(isSafePackageName(L""));
    EXPECT_FALSE(isSafePackageName(std::wstring(L"a\x7f")));
    EXPECT_FALSE(isSafePackageName(L"a\u2028b"));
}

// A game's name, id and addresses go into the same argument after "key=": "|" there adds keys too, and in an
// app-store start ";" adds extras.
TEST(RemoteDocuments, GameEntriesWhoseValuesHoldTheArgumentsSeparatorsAreRefused) {
    struct Case {
        const char* entry;  // JSON members of the one entry beside a safe package name
        bool kept;
    } cases[] = {
        {R"("gamename": "My \"Store\" G\u00e4me; 2")", true},
        {R"("gamename": "A|runapp=zzz")", false},
        {R"("gameid": "7|x=y")", false},
        {R"("gamename": "line\nbreak")", false},
        {R"("app_download_url": "https://h/a.apk|x=y")", false},
        {R"("game_slt_url": "https://h/i.png|x=y", "from_appstore": "1")", false},
        {R"("gamename": "A;S.x=y", "from_appstore": "1")", false},
        {R"("gamename": "A;B")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        testing_support::LogCapture log;
        std::string doc = std::string(R"({"result": [{"app_package_name": "com.example.game", )") + c.entry +
                          R"(}, {"gameid": "8"}]})";
        OpenIdDocument read = readOpenIdDocument(doc, "test");
        ASSERT_EQ(read.apps.size(), c.kept ? 2u : 1u) << "the other entries stay";
        EXPECT_EQ(read.apps.back().gameId, L"8");
        EXPECT_EQ(log.contains(L"game entry from the document refused"), !c.kept) << log.dump();
    }
}

}  // namespace
