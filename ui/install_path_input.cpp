/*
 * Turns a typed folder into the stored install folder: normalizeInstallPath cleans the text, and
 * installPathForInput decides whether subdir is appended, comparing through withSlash so roots
 * match with or without a trailing slash.
 */
#include "ui/install_path_input.h"

#include <algorithm>

namespace ui {

namespace {

std::wstring withSlash(std::wstring p) {
    if (!p.empty() && p.back() != L'/') p += L'/';
    return p;
}

// A match at the very start does not count: "Nimbaro/" typed alone is a relative name, not a product
// folder inside some parent.
bool namesAfterStart(const std::wstring& p, const std::wstring& word) {
    size_t at = p.find(word);
    return at != std::wstring::npos && at > 0;
}

bool isInstallRoot(const std::wstring& p, const std::vector<std::wstring>& roots) {
    if (p == L"/") return true;
    return std::any_of(roots.begin(), roots.end(), [&](const std::wstring& root) { return withSlash(root) == p; });
}

}  // namespace

std::wstring installPathForInput(const std::wstring& text, const std::vector<std::wstring>& roots,
                                 const std::wstring& productName, const std::wstring& subdir) {
    std::wstring p = withSlash(text);
    if (isInstallRoot(p, roots)) return p + subdir;
    // With product "Nimbaro", "/opt/Nimbaro" is kept as "/opt/Nimbaro/", while "/opt", when not
    // among roots, becomes "/opt/" + subdir.
    if (namesAfterStart(p, productName) || namesAfterStart(p, L"qxplayer")) return p;
    return p + subdir;
}

std::wstring normalizeInstallPath(const std::wstring& path) {
    std::wstring out;
    out.reserve(path.size() + 1);
    for (wchar_t c : path) {
        if (c == L'\\') c = L'/';
        // Backslashes are turned into slashes first, so a backslash followed by a slash also
        // collapses into one slash.
        if (c == L'/' && !out.empty() && out.back() == L'/') continue;
        out += c;
    }
    size_t first = out.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    size_t last = out.find_last_not_of(L' ');
    return withSlash(out.substr(first, last - first + 1));
}

}  // namespace ui
