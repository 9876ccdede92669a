/*
 * Small ASCII-only string helpers for command-line and key=value parsing. Case folding touches
 * only A to Z, which keeps comparisons independent of the locale. split and parseKeyValues both
 * trim their pieces with the space-only trim, and parseKeyValues also lower-cases keys, so lookups
 * must use lower-case keys.
 */
#include "utility/strings.h"

namespace utility {

namespace {

template <typename Char>
Char lowerAscii(Char c) {
    // Only 'A' to 'Z' change; letters outside ASCII compare as they are.
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

template <typename Char>
bool equalsNoCaseOf(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    // Folding never changes length, so differing sizes decide the answer at once.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

void trim(std::wstring& text) {
    size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    size_t last = text.find_last_not_of(L' ');
    // For "  ab  " first is 2 and last is 3, leaving "ab".
    text = text.substr(first, last - first + 1);
}

void toLower(std::wstring& text) {
    for (auto& c : text) c = lowerAscii(c);
}

bool equalsNoCase(std::string_view a, std::string_view b) { return equalsNoCaseOf(a, b); }

bool equalsNoCase(std::wstring_view a, std::wstring_view b) { return equalsNoCaseOf(a, b); }

void split(const std::wstring& text, const std::wstring& delimiter, std::vector<std::wstring>& out) {
    if (text.empty() || delimiter.empty()) return;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(delimiter, start);
        // Text after the last delimiter, even empty, is still added: "a,,b" with "," gives "a",
        // "", "b", and "a," gives "a", "".
        std::wstring piece = text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start);
        trim(piece);
        out.push_back(std::move(piece));
        if (at == std::wstring::npos) break;
        // A delimiter of several characters is skipped as a whole.
        start = at + delimiter.size();
    }
}

void parseKeyValues(const std::vector<std::wstring>& lines, const std::wstring& separator, StringMap& out) {
    if (separator.empty()) return;
    for (const auto& line : lines) {
        // Only the first separator splits the line, so "a=b=c" gives key "a" and value "b=c".
        size_t at = line.find(separator);
        if (at == std::wstring::npos) continue;
        std::wstring key = line.substr(0, at);
        trim(key);
        toLower(key);
        if (key.empty()) continue;
        std::wstring value = line.substr(at + separator.size());
        trim(value);
        out[key] = value;
    }
}

// The key is matched exactly; keys stored by parseKeyValues are lower case, so a mixed-case key
// finds nothing.
bool lookup(const StringMap& map, const std::wstring& key, std::wstring& value) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    value = it->second;
    return true;
}

bool isAllDigits(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}

}  // namespace utility
