/*
 * Converts between wide strings and narrow bytes through platform::utf8ToWide and
 * platform::wideToUtf8. The "ansi" wrappers take the same UTF-8 path as the UTF-8 ones, and the
 * code page argument does not change the result.
 */
#include "utility/text_codec.h"

#include <cstring>
#include <cwchar>

#include "platform/utf8.h"

namespace utility {

// A count of -1 means the text ends at its first NUL; a null pointer or any other negative count
// gives an empty result.
std::wstring multiByteToWide(const char* text, int count, unsigned) {
    if (!text || (count < 0 && count != -1)) return {};
    size_t n = count == -1 ? std::strlen(text) : size_t(count);
    return platform::utf8ToWide(std::string_view(text, n));
}

std::string wideToMultiByte(const wchar_t* text, int count, unsigned) {
    if (!text || (count < 0 && count != -1)) return {};
    size_t n = count == -1 ? std::wcslen(text) : size_t(count);
    return platform::wideToUtf8(std::wstring_view(text, n));
}

std::wstring ansiToWide(const std::string& text) {
    return multiByteToWide(text.data(), int(text.size()), kCodePageAnsi);
}
std::wstring utf8ToWide(const std::string& text) {
    return multiByteToWide(text.data(), int(text.size()), kCodePageUtf8);
}
std::string wideToAnsi(const std::wstring& text) {
    return wideToMultiByte(text.data(), int(text.size()), kCodePageAnsi);
}
std::string wideToUtf8(const std::wstring& text) {
    return wideToMultiByte(text.data(), int(text.size()), kCodePageUtf8);
}
// An empty input, or one that converts to nothing, returns "" without a second conversion.
std::string ansiToUtf8(const std::string& text) {
    std::wstring wide = ansiToWide(text);
    if (wide.empty()) return {};
    return wideToUtf8(wide);
}

}  // namespace utility
