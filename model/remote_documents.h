#pragma once
// The two JSON documents of the remote configuration, read into values: the variant document (where the
// emulator installer is) and the open-id document (game packages and campaign settings). Reading is pure
// and runs on the fetching thread; the values then travel to the UI thread, which applies them.
//
// A hostile document cannot crash the reader: it parses without recursion, and a document over
// kMaxDocumentBytes is refused before parsing, like a malformed one.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/app_package_info.h"

inline constexpr size_t kMaxDocumentBytes = 1024 * 1024;

struct VariantDocument {
    bool isObject = false;  // false: malformed, too large or not an object at its root
    // The variant's member; each field only when present with the right type.
    std::optional<std::wstring> version;
    std::optional<std::string> md5;
    std::optional<std::wstring> url;
    std::optional<std::string> sha256;     // checked beside the MD5 when present
    std::optional<std::wstring> urlSpare;  // "url_spare": tried once when every attempt on "url" failed
};

struct OpenIdDocument {
    bool isObject = false;
    std::vector<AppPackageInfo> apps;  // the qualifying "result" elements, in order
    // Each setting only when present with the right type.
    std::optional<std::wstring> launchImageH, launchImageV, title, runApp, qqLink, shortcutName, shortcutUrl, heapSize;
    std::optional<bool> adShow, cleanModel, runAppStore;
    std::optional<int> useRoot;  // 1 or 0
};

// `variant` is 4, 64, 9 or 3 and picks the member "kvr4", "kvr64", "kvr9" or "kvr". `function` names the
// caller in the log record of a refused document.
VariantDocument readVariantDocument(const std::string& bytes, int variant, const char* function);
OpenIdDocument readOpenIdDocument(const std::string& bytes, const char* function);
