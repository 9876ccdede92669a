/*
 * Turns an image attribute's text into a TImageDescription by scanning key='value' items in order
 * and applying each one through apply. The scan stops at the first item that breaks the format,
 * keeping whatever was read before it. Rectangle values are clamped to kMaxImageOffset, and fade
 * is clamped to the range 0 to 255.
 */
#include "skinui/base/image_description.h"

#include <algorithm>

namespace SkinUI {

namespace {

bool isSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

SkinRect offsetRect(std::wstring_view value) {
    SkinRect r = ParseRect(value);
    auto keep = [](int v) { return std::clamp(v, -kMaxImageOffset, kMaxImageOffset); };
    return {keep(r.left), keep(r.top), keep(r.right), keep(r.bottom)};
}

// `usesRes` and `resType` live outside `d`, so "restype" counts only when the last of file, res
// and color was "res", whatever the order. For example, restype='PNG' res='a' keeps PNG, while
// res='a' file='b' drops it.
void apply(TImageDescription& d, std::wstring_view key, std::wstring_view value, bool& usesRes, std::wstring& resType) {
    if (key == L"file") {
        d.name = value;
        usesRes = false;
        d.resType.clear();
    } else if (key == L"res") {
        d.name = value;
        usesRes = true;
    } else if (key == L"restype") {
        resType = value;
    } else if (key == L"color") {
        d.name = value;
        usesRes = false;
        d.resType = kColorResourceType;
    } else if (key == L"dest") {
        d.dest = offsetRect(value);
    } else if (key == L"source") {
        d.source = offsetRect(value);
    } else if (key == L"corner" || key == L"scale9") {
        d.corner = offsetRect(value);
    } else if (key == L"mask") {
        d.mask = ParseColor(value);
    } else if (key == L"fade") {
        d.fade = std::clamp(ParseInteger(value), 0, 255);
    } else if (key == L"hole") {
        d.hole = ParseBool(value);
    } else if (key == L"xtiled") {
        d.xtiled = ParseBool(value);
    } else if (key == L"ytiled") {
        d.ytiled = ParseBool(value);
    } else if (key == L"hsl") {
        d.hsl = ParseBool(value);
    }
}

}  // namespace

TImageDescription ParseImageDescription(std::wstring_view text) {
    TImageDescription d;
    // With no "=" anywhere, the whole text, including any spaces, becomes the name.
    if (text.find(L'=') == std::wstring_view::npos) {
        d.name = text;
        return d;
    }
    bool usesRes = false;
    std::wstring resType;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && isSpace(text[i])) ++i;
        size_t keyStart = i;
        while (i < n && text[i] != L'=' && !isSpace(text[i])) ++i;
        std::wstring_view key = text.substr(keyStart, i - keyStart);
        while (i < n && isSpace(text[i])) ++i;
        if (i >= n || text[i] != L'=') break;
        ++i;
        while (i < n && isSpace(text[i])) ++i;
        if (i >= n || text[i] != L'\'') break;
        size_t valueStart = ++i;
        while (i < n && text[i] != L'\'') ++i;
        if (i >= n) break;  // an unclosed value is not an item
        std::wstring_view value = text.substr(valueStart, i - valueStart);
        ++i;
        // An empty value changes nothing, so file='' leaves an earlier name in place.
        if (!value.empty()) apply(d, key, value, usesRes, resType);
        // Only a single space after the closing quote lets the next item be read.
        if (i >= n || text[i] != L' ') break;
        ++i;
    }
    if (usesRes) d.resType = resType;
    return d;
}

}  // namespace SkinUI
