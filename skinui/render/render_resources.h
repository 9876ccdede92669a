#pragma once
// What the drawing code asks of the window it paints for: its registered fonts and images and its default
// text colours. The paint manager answers for a window; painters given none use built-in defaults, so they
// can be tested without a window.
#include <cstdint>
#include <string>

namespace SkinUI {

// An image a layout registered. Decoding happens where images are drawn.
struct TImageInfo {
    std::wstring name;
    std::wstring resType;  // empty: a skin file; otherwise a resource type of the resource module
    uint32_t mask = 0;     // colour made transparent, 0 for none
};

struct TFontInfo {
    std::wstring face;  // empty: the system's default face
    int size = 12;      // pixel height
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool operator==(const TFontInfo&) const = default;
};

class IRenderResources {
public:
    virtual ~IRenderResources() = default;
    // Font `id` registered for the window, else the shared one; null when absent.
    virtual const TFontInfo* GetFont(int id) const = 0;
    virtual const TFontInfo& GetDefaultFontInfo() const = 0;
    // The image description registered under `name`; null when absent.
    virtual const TImageInfo* GetImage(const std::wstring& name) const = 0;
    virtual uint32_t GetDefaultLinkFontColor() const = 0;
    virtual uint32_t GetDefaultLinkHoverFontColor() const = 0;
    virtual uint32_t GetDefaultSelectedBkColor() const = 0;
};

}  // namespace SkinUI
