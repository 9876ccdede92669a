// A language bundle as the model loads it from the skin: the bytes read as a zero-terminated UTF-8 text,
// then the model's loader fills its strings.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "model/downloader_model.h"
#include "utility/text_codec.h"

namespace {

DownloaderModel* model() {
    static DownloaderModel* instance = new DownloaderModel;  // one for the run: its set-up is the slow part
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    fuzz::isolatedHome();
    model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string utf8 = fuzz::bytesOf(data, size);
    DownloaderModel* m = model();
    m->setStrings({});
    const bool loaded = m->loadLanguage(utility::multiByteToWide(utf8.c_str(), -1, utility::kCodePageUtf8));
    if (!loaded && !m->strings().empty()) __builtin_trap();
    for (const auto& [id, text] : m->strings()) {
        if (id.empty() || text.empty()) __builtin_trap();
    }
    m->setStrings({});
    return 0;
}
