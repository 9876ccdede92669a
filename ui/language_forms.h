#pragma once
// Texts that carry a name or a number. The table's texts hold placeholders ("{name}", "{percent}") where
// their language puts the value, and the language's own forms of "label: value" and of a percentage are
// table rows too, so no word order, colon or percent sign is fixed in code.
#include <initializer_list>
#include <string>
#include <string_view>

namespace ui {

struct Placeholder {
    std::wstring_view key;  // without braces: "name"
    std::wstring_view value;
};

// Replaces every "{key}" of `pattern` by its value. Other braces stay as written, and a value is never
// searched for placeholders itself (a game may be called "{name}").
std::wstring fillPlaceholders(std::wstring_view pattern, std::initializer_list<Placeholder> values);

// Wraps `text` in a left-to-right isolate when `rightToLeft`: numbers, sizes and fractions such as
// "12M / 340M" then read left to right inside a right-to-left sentence instead of being reordered.
std::wstring leftToRight(std::wstring text, bool rightToLeft);

struct LanguageForms {
    std::wstring labelValue = L"{label}: {value}";  // "format_label_value"
    std::wstring percent = L"{percent}%";           // "format_percent"
    bool rightToLeft = false;

    std::wstring labelWithValue(std::wstring_view label, std::wstring_view value) const;
    std::wstring percentText(std::wstring_view number) const;
};

// The forms of the current UI language; the English ones where the table lacks a row.
LanguageForms currentLanguageForms();

// The table's text `id` with `name` in its "{name}".
std::wstring textWithName(std::string_view id, std::wstring_view name);

}  // namespace ui
