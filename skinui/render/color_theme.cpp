/*
 * Holds the process-wide theme colours as text and parses an entry only when GetThemeColor asks
 * for it. LoadThemeColors resets the list to the built-in entries and, when colors.ini exists in
 * the instance folder, replaces them with one entry per known key, in a fixed order.
 */
#include "skinui/render/color_theme.h"

#include "skinui/base/attribute_values.h"
#include "skinui/resources/skin_resources.h"
#include "utility/ini_file.h"
#include "utility/ufile.h"

namespace SkinUI {

namespace {

constexpr size_t kMaxValueLength = 1023;

const std::vector<std::wstring>& builtIn() {
    static const std::vector<std::wstring> colors = {L"FF16171F", L"FF20203A", L"FF21212E", L"FF2E3956",
                                                     L"FFF5F5F5", L"FFEAEAEB", L"FFEAEAEB"};
    return colors;
}

std::vector<std::wstring>& themeColors() {
    // Starts as the built-in list, so GetThemeColor works before LoadThemeColors is ever called.
    static std::vector<std::wstring> colors = builtIn();
    return colors;
}

}  // namespace

void LoadThemeColors() {
    std::vector<std::wstring>& colors = themeColors();
    colors = builtIn();
    std::wstring folder = SkinResources::GetInstancePath();
    // Without an instance folder or the file, the built-in list stays.
    if (folder.empty()) return;
    std::wstring path = folder + L"colors.ini";
    if (!utility::ufile::exists(path)) return;
    utility::IniFile ini;
    ini.load(path);
    static const struct {
        const wchar_t* key;
        const wchar_t* fallback;
    } kSettings[] = {
        {L"mainToolbar", L"FF06061F"},    {L"mainContent", L"FF20203A"}, {L"mainToolbarPopup", L"FF1F1F39"},
        {L"toolbar", L"FF06061F"},        {L"content", L"FF20203A"},     {L"setupLeftBar", L"FF20203A"},
        {L"setupBottomBar", L"FF36364D"},
    };
    // From here on the list holds exactly the keys below, in their order, so a caller's index is
    // the key's position.
    colors.clear();
    for (const auto& setting : kSettings) {
        std::wstring value = ini.value(L"setting", setting.key);
        if (value.empty()) value = setting.fallback;
        if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
        colors.push_back(value);
    }
}

uint32_t GetThemeColor(int index) {
    const std::vector<std::wstring>& colors = themeColors();
    if (index < 0 || size_t(index) >= colors.size()) return 0;
    return ParseColor(colors[size_t(index)]);
}

const std::vector<std::wstring>& GetThemeColorTexts() { return themeColors(); }

}  // namespace SkinUI
