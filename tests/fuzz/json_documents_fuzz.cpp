// The two configuration documents from the network: the variant document (every variant's member) and the
// open-id document, read as the model reads them.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "model/remote_documents.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::bytesOf(data, size);
    for (int variant : {4, 64, 9, 3}) {
        VariantDocument doc = readVariantDocument(bytes, variant, "fuzz");
        if (!doc.isObject && (doc.version || doc.md5 || doc.url || doc.sha256 || doc.urlSpare)) __builtin_trap();
    }
    OpenIdDocument doc = readOpenIdDocument(bytes, "fuzz");
    if (!doc.isObject && !doc.apps.empty()) __builtin_trap();
    for (const AppPackageInfo& app : doc.apps) {
        // Only elements that name something are kept.
        if (app.downloadUrl.empty() && app.gameId.empty() && app.packageName.empty()) __builtin_trap();
    }
    return 0;
}
