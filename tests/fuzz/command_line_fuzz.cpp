// The installer's own file name (campaign tag: variant, market, open id, package, ...) and its command line,
// as start-up reads them. Input: the executable's path, a line break, the command line.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "model/config_imp.h"
#include "model/downloader_model.h"

// Runs once before any input: it quiets logging and moves the home to an isolated folder, so the
// model writes nowhere real.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    fuzz::isolatedHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring input = fuzz::textOf(data, size);
    const size_t newline = input.find(L'\n');
    const std::wstring path = input.substr(0, newline);
    // Without a newline, the whole input is the path and the model gets no command line at all.
    const std::wstring commandLine = newline == std::wstring::npos ? std::wstring() : input.substr(newline + 1);

    const std::wstring name = installerNameOf(path);
    // installerNameOf must strip every directory part; a remaining '/' traps.
    if (name.find(L'/') != std::wstring::npos) __builtin_trap();
    const utility::StringMap keys = parseCommandLineKeys(commandLine.c_str());
    const bool silent = isSilentCommandLine(commandLine.c_str());
    std::wstring value;
    // isSilentCommandLine must agree with the parsed keys: silent exactly when "silent" is "1".
    if (silent != (utility::lookup(keys, L"silent", value) && value == L"1")) __builtin_trap();

    // Resetting the shared configuration before and after keeps one input's settings from reaching
    // the next.
    ConfigImp::instance()->reset();
    {
        DownloaderModel model;
        model.setStartConfigurationFetch(false);
        model.initWithFileName(name, newline == std::wstring::npos ? nullptr : commandLine.c_str());
        const int variant = ConfigImp::instance()->variant();
        // Whatever the name holds, the variant must end up as one of these four values.
        if (variant != 4 && variant != 64 && variant != 9 && variant != 3) __builtin_trap();
        if (model.getLocale().empty() || model.getLanguageCode().empty()) __builtin_trap();
        model.stop();
    }
    ConfigImp::instance()->reset();
    return 0;
}
