// [skin resources] and [window resources] of CPaintManagerUI: the instance with its colour theme; images,
// fonts and default attribute lists registered by layouts, per window and shared by all windows.
#include "skinui/core/paint_manager.h"
#include "skinui/render/color_theme.h"
#include "skinui/render/render_font.h"

namespace SkinUI {

namespace {

// Tables filled by the Add and Set methods when isShared is true; each getter searches the
// window's own table first and falls back to these.
struct SharedResources {
    std::map<std::wstring, TImageInfo> images;
    std::map<int, TFontInfo> fonts;
    TFontInfo defaultFont;
    std::map<std::wstring, std::wstring> defaultAttributes;
};

// A function-local static, built on first use, so one set of tables serves every CPaintManagerUI
// in the process.
SharedResources& shared() {
    static SharedResources tables;
    return tables;
}

}  // namespace

void CPaintManagerUI::SetInstance(const CResourceModule* instance) {
    SkinResources::SetInstance(instance);
    // The theme file lies beside the executable, so it can only be found once the instance is known.
    LoadThemeColors();
}

const TImageInfo* CPaintManagerUI::AddImage(const std::wstring& name, const std::wstring& resType, uint32_t mask,
                                            bool isShared) {
    auto& table = isShared ? shared().images : images_;
    // operator[] inserts a new entry or reuses an existing one, so adding a name twice overwrites
    // the earlier image; the returned pointer stays valid as later entries are inserted, until
    // RemoveAllShared replaces the shared tables.
    TImageInfo& info = table[name];
    info = TImageInfo{name, resType, mask};
    return &info;
}

const TImageInfo* CPaintManagerUI::GetImage(const std::wstring& name) const {
    // A per-window image hides a shared one of the same name; null only when neither table has it.
    if (auto it = images_.find(name); it != images_.end()) return &it->second;
    if (auto it = shared().images.find(name); it != shared().images.end()) return &it->second;
    return nullptr;
}

void CPaintManagerUI::AddFont(int id, const std::wstring& face, int size, bool bold, bool underline, bool italic,
                              bool isShared) {
    auto& table = isShared ? shared().fonts : fonts_;
    table[id] = TFontInfo{face, size, bold, underline, italic};
}

const TFontInfo* CPaintManagerUI::GetFont(int id) const {
    if (auto it = fonts_.find(id); it != fonts_.end()) return &it->second;
    if (auto it = shared().fonts.find(id); it != shared().fonts.end()) return &it->second;
    return nullptr;
}

void CPaintManagerUI::SetDefaultFont(const std::wstring& face, int size, bool bold, bool underline, bool italic,
                                     bool isShared) {
    TFontInfo font{face, size, bold, underline, italic};
    if (isShared) {
        shared().defaultFont = font;
    } else {
        // Held by pointer so that an unset per-window font can be told apart and
        // GetDefaultFontInfo falls back to the shared one.
        defaultFont_ = std::make_unique<TFontInfo>(font);
    }
}

const TFontInfo& CPaintManagerUI::GetDefaultFontInfo() const {
    return defaultFont_ ? *defaultFont_ : shared().defaultFont;
}

void CPaintManagerUI::AddDefaultAttributeList(const std::wstring& name, const std::wstring& list, bool isShared) {
    auto& table = isShared ? shared().defaultAttributes : defaultAttributes_;
    table[name] = list;
}

// An empty string means neither table has the name; an empty list registered under it reads the
// same.
std::wstring CPaintManagerUI::GetDefaultAttributeList(const std::wstring& name) const {
    if (auto it = defaultAttributes_.find(name); it != defaultAttributes_.end()) return it->second;
    if (auto it = shared().defaultAttributes.find(name); it != shared().defaultAttributes.end()) return it->second;
    return {};
}

// Replaces every shared table, the shared default font included; pointers GetImage and GetFont
// returned into the shared tables no longer point at live entries.
void CPaintManagerUI::RemoveAllShared() { shared() = SharedResources(); }

void CPaintManagerUI::StartFontSetUp() { render_font::StartFontSetUp(); }

}  // namespace SkinUI
