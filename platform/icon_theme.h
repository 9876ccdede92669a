#pragma once
// Icons for the application menu and desktop launchers: an icon file (".ico" with several images, or any
// single image gdk-pixbuf reads) converted to square PNGs of the hicolor theme, one per size it carries.
// Any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The sizes of the hicolor theme's application folders ("16x16/apps" ...), ascending.
const std::vector<int>& themeIconSizes();

// One image as an ".ico" directory lists it.
struct IcoEntry {
    int width = 0;   // 1..256
    int height = 0;  // 1..256
    uint32_t offset = 0;
    uint32_t bytes = 0;
};

// The image directory of an ".ico" file; empty when the bytes are not one or an entry points outside them.
std::vector<IcoEntry> icoDirectory(const std::string& bytes);

// The theme size an image of width × height goes to: its larger side when the theme has that size, else
// the nearest theme size (a tie goes to the larger).
int themeSizeFor(int width, int height);

struct ThemeIconResult {
    std::vector<int> sizes;  // the theme sizes written, ascending; empty on failure
    std::string error;       // why nothing was written
};

// Decodes every image of `sourceFile` and writes each as <themeFolder>/<N>x<N>/apps/<iconName>.png, square
// (a non-square image is centred on a transparent square). Where two images fall on one size, the one that
// needs no scaling wins, then the larger. Files are replaced atomically; other sizes already there stay.
ThemeIconResult installThemeIcon(const std::string& sourceFile, const std::string& themeFolder,
                                 const std::string& iconName);

}  // namespace platform
