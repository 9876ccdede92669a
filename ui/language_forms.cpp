/*
 * Fills language-table patterns: fillPlaceholders substitutes in one left-to-right pass, and
 * LanguageForms applies it to the current language's label/value and percent forms.
 * currentLanguageForms reads those forms, keeping the English defaults where a row is missing.
 * percentText also wraps its result in an isolate for right-to-left interfaces.
 */
#include "ui/language_forms.h"

#include <optional>

#include "skinui/resources/language_table.h"

namespace ui {

std::wstring fillPlaceholders(std::wstring_view pattern, std::initializer_list<Placeholder> values) {
    std::wstring out;
    size_t at = 0;
    while (at < pattern.size()) {
        size_t open = pattern.find(L'{', at);
        if (open == std::wstring_view::npos) break;
        out.append(pattern.substr(at, open - at));
        size_t close = pattern.find(L'}', open + 1);
        const Placeholder* match = nullptr;
        // With no closing brace, or a key matching no value, only the "{" is copied and the scan
        // resumes just after it, so "{x}{name}" keeps "{x}" and still fills "{name}"; if two
        // values share a key, the last one wins.
        if (close != std::wstring_view::npos)
            for (const Placeholder& p : values)
                if (pattern.substr(open + 1, close - open - 1) == p.key) match = &p;
        if (match) {
            out.append(match->value);
            at = close + 1;
        } else {
            out.push_back(L'{');
            at = open + 1;
        }
    }
    // Copies the text after the last placeholder; a pattern with no brace at all is copied whole
    // here.
    if (at < pattern.size()) out.append(pattern.substr(at));
    return out;
}

std::wstring leftToRight(std::wstring text, bool rightToLeft) {
    if (!rightToLeft || text.empty()) return text;
    return L"\x2066" + text + L"\x2069";  // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
}

std::wstring LanguageForms::labelWithValue(std::wstring_view label, std::wstring_view value) const {
    return fillPlaceholders(labelValue, {{L"label", label}, {L"value", value}});
}

std::wstring LanguageForms::percentText(std::wstring_view number) const {
    return leftToRight(fillPlaceholders(percent, {{L"percent", number}}), rightToLeft);
}

LanguageForms currentLanguageForms() {
    LanguageForms forms;
    if (std::optional<std::wstring> text = SkinUI::GetLanguageString(L"format_label_value")) forms.labelValue = *text;
    if (std::optional<std::wstring> text = SkinUI::GetLanguageString(L"format_percent")) forms.percent = *text;
    forms.rightToLeft = SkinUI::IsUiRightToLeft();
    return forms;
}

std::wstring textWithName(std::string_view id, std::wstring_view name) {
    return fillPlaceholders(SkinUI::getText(id), {{L"name", name}});
}

}  // namespace ui
