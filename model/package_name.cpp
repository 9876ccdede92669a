/*
 * Character checks for text spliced into the emulator's "key=value|..." argument;
 * acceptPackageName also logs each refused name with its source.
 */
#include "model/package_name.h"

#include <string>

#include "common/log.h"

namespace {

// C0 and C1 controls, plus the Unicode line and paragraph separators.
bool isControl(wchar_t c) { return c < L' ' || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

bool isSafePackageName(std::wstring_view name) {
    for (wchar_t c : name) {
        // ";" separates the extras of an app-store start, which carry the name too.
        if (c == L'|' || c == L'=' || c == L';' || c == L' ' || isControl(c)) return false;
    }
    return true;
}

bool isSafeArgumentValue(std::wstring_view value, bool alsoSemicolon) {
    for (wchar_t c : value) {
        if (c == L'|' || (alsoSemicolon && c == L';') || isControl(c)) return false;
    }
    return true;
}

bool acceptPackageName(std::wstring_view name, const wchar_t* source) {
    if (isSafePackageName(name)) return true;
    std::wstring shown;
    // Only C0 controls and DEL are masked for the log; every other character, C1 controls
    // included, appears as received.
    for (wchar_t c : name) shown += (c < L' ' || c == 0x7F) ? L'?' : c;
    NLOG(L"package name from the %s refused: it holds \"|\", \"=\", \";\", a blank or a control character: %s",
         std::wstring(source), shown);
    return false;
}
