// The string table file: loaded for a UI language chosen by the first byte, then its identifiers resolved
// as skin texts are.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "skinui/core/paint_manager.h"
#include "skinui/resources/language_table.h"

using namespace SkinUI;

namespace {

constexpr const wchar_t* kLanguages[] = {L"en_US", L"ar_IL", L"zh_TW", L"xx"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    CPaintManagerUI::SetCurrentLanguage(kLanguages[data[0] % std::size(kLanguages)], L"en_US");
    ClearLanguageStrings();
    LoadLanguageTable(data + 1, size - 1);

    // The first cell of each line is an identifier: resolve a few of them and the input's own text.
    const std::wstring text = fuzz::textOf(data + 1, size - 1);
    size_t seen = 0;
    size_t start = 0;
    for (int line = 0; line < 8 && start < text.size(); ++line) {
        size_t end = text.find_first_of(L"\t\r\n", start);
        std::wstring id = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (auto found = GetLanguageString(id)) {
            if (found->size() > kLanguageCellLimit) __builtin_trap();
            seen += found->size();
        }
        std::wstring reference = L"@" + id;
        ResolveText(reference);
        seen += reference.size() + getText(id).size();
        end = text.find(L'\n', start);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    seen += IsRightToLeftLocale(text) + IsUiRightToLeft();
    fuzz::keep(seen);
    ClearLanguageStrings();
    CPaintManagerUI::ResetSkinResources();
    return 0;
}
