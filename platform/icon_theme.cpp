#include "platform/icon_theme.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace platform {

namespace {

// Icons come from the network: anything bigger is not an icon.
constexpr size_t kMaxIconFileBytes = 4u << 20;
constexpr int kMaxSide = 1024;

struct PixbufUnref {
    void operator()(GdkPixbuf* p) const {
        if (p) g_object_unref(p);
    }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

uint32_t le16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

void putLe16(std::string& b, uint32_t v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void putLe32(std::string& b, uint32_t v) {
    putLe16(b, v & 0xFFFF);
    putLe16(b, v >> 16);
}

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer tooLarge) {
    if (width <= kMaxSide && height <= kMaxSide) return;
    *static_cast<bool*>(tooLarge) = true;
    // A zero size tells the module to stop before it allocates (and clears) the pixels.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// Decodes one buffer with the loader of `type` ("ico", "png", ...); null when it is not such an image or
// declares a side over kMaxSide. The size is known from the head, before the pixels: the buffer goes in by
// pieces so that a huge declared image is refused before it is decoded.
Pixbuf decode(const std::string& bytes, const char* type) {
    GdkPixbufLoader* loader = type ? gdk_pixbuf_loader_new_with_type(type, nullptr) : gdk_pixbuf_loader_new();
    if (!loader) return nullptr;
    bool tooLarge = false;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &tooLarge);
    constexpr size_t kPiece = 4096;
    bool ok = true;
    for (size_t at = 0; ok && !tooLarge && at < bytes.size(); at += kPiece) {
        size_t n = std::min(kPiece, bytes.size() - at);
        ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), n, nullptr);
    }
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok && !tooLarge;
    Pixbuf out;
    if (GdkPixbuf* p = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr) out.reset(GDK_PIXBUF(g_object_ref(p)));
    g_signal_handlers_disconnect_by_data(loader, &tooLarge);
    g_object_unref(loader);
    if (out && (gdk_pixbuf_get_width(out.get()) > kMaxSide || gdk_pixbuf_get_height(out.get()) > kMaxSide)) out.reset();
    return out;
}

// One directory entry as an icon file of its own, which the ico loader reads (it reads only one image of a
// file); PNG-compressed entries are plain PNG data.
Pixbuf decodeIcoEntry(const std::string& bytes, const IcoEntry& e) {
    std::string data = bytes.substr(e.offset, e.bytes);
    if (data.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) return decode(data, "png");
    std::string single;
    putLe16(single, 0);
    putLe16(single, 1);
    putLe16(single, 1);
    single += char(e.width == 256 ? 0 : e.width);
    single += char(e.height == 256 ? 0 : e.height);
    single += char(0);
    single += char(0);
    putLe16(single, 1);
    putLe16(single, data.size() >= 16 ? le16(data, 14) : 32);  // bit count from the bitmap header
    putLe32(single, uint32_t(data.size()));
    putLe32(single, 22);
    single += data;
    return decode(single, "ico");
}

// The image on a transparent square of the theme size, scaled to fit.
Pixbuf toThemeSquare(GdkPixbuf* src, int size) {
    int w = gdk_pixbuf_get_width(src), h = gdk_pixbuf_get_height(src);
    Pixbuf canvas(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size));
    if (!canvas) return nullptr;
    gdk_pixbuf_fill(canvas.get(), 0x00000000);
    double scale = double(size) / std::max(w, h);
    int sw = std::max(1, int(w * scale + 0.5)), sh = std::max(1, int(h * scale + 0.5));
    Pixbuf withAlpha(gdk_pixbuf_add_alpha(src, FALSE, 0, 0, 0));
    if (!withAlpha) return nullptr;
    gdk_pixbuf_composite(withAlpha.get(), canvas.get(), (size - sw) / 2, (size - sh) / 2, sw, sh, (size - sw) / 2.0,
                         (size - sh) / 2.0, scale, scale, GDK_INTERP_HYPER, 255);
    return canvas;
}

bool savePng(GdkPixbuf* image, const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".tmp";
    GError* err = nullptr;
    if (!gdk_pixbuf_save(image, temp.c_str(), "png", &err, nullptr)) {
        error = err && err->message ? err->message : "cannot write " + temp;
        if (err) g_error_free(err);
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot move " + temp + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

const std::vector<int>& themeIconSizes() {
    static const std::vector<int> sizes{16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512};
    return sizes;
}

std::vector<IcoEntry> icoDirectory(const std::string& bytes) {
    if (bytes.size() < 6 || le16(bytes, 0) != 0 || le16(bytes, 2) != 1) return {};
    size_t count = le16(bytes, 4);
    if (count == 0 || bytes.size() < 6 + count * 16) return {};
    std::vector<IcoEntry> out;
    for (size_t i = 0; i < count; ++i) {
        size_t at = 6 + i * 16;
        IcoEntry e;
        e.width = uint8_t(bytes[at]) ? uint8_t(bytes[at]) : 256;
        e.height = uint8_t(bytes[at + 1]) ? uint8_t(bytes[at + 1]) : 256;
        e.bytes = le32(bytes, at + 8);
        e.offset = le32(bytes, at + 12);
        if (e.bytes == 0 || uint64_t(e.offset) + e.bytes > bytes.size()) return {};
        out.push_back(e);
    }
    return out;
}

int themeSizeFor(int width, int height) {
    int side = std::max(width, height);
    int best = themeIconSizes().front();
    for (int s : themeIconSizes())
        if (std::abs(s - side) <= std::abs(best - side)) best = s;
    return best;
}

ThemeIconResult installThemeIcon(const std::string& sourceFile, const std::string& themeFolder,
                                 const std::string& iconName) {
    ThemeIconResult result;
    std::ifstream in(sourceFile, std::ios::binary);
    if (!in) {
        result.error = "cannot read " + sourceFile;
        return result;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string bytes = buffer.str();
    if (bytes.empty() || bytes.size() > kMaxIconFileBytes) {
        result.error = "not an icon file (" + std::to_string(bytes.size()) + " bytes)";
        return result;
    }

    std::vector<Pixbuf> images;
    if (std::vector<IcoEntry> entries = icoDirectory(bytes); !entries.empty()) {
        for (const IcoEntry& e : entries)
            if (Pixbuf p = decodeIcoEntry(bytes, e)) images.push_back(std::move(p));
    } else {
        // Campaigns sometimes hand out a PNG or another picture under the ".ico" name.
        for (const char* type : {"png", "jpeg", "gif", "bmp"}) {
            if (Pixbuf p = decode(bytes, type)) {
                images.push_back(std::move(p));
                break;
            }
        }
    }
    if (images.empty()) {
        result.error = "no decodable image in " + sourceFile;
        return result;
    }

    // Pass 1: the best source per theme size.
    std::map<int, GdkPixbuf*> chosen;
    auto rank = [](GdkPixbuf* p, int size) {
        int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
        return std::make_pair(w == size && h == size, std::max(w, h));
    };
    for (const Pixbuf& p : images) {
        int size = themeSizeFor(gdk_pixbuf_get_width(p.get()), gdk_pixbuf_get_height(p.get()));
        auto it = chosen.find(size);
        if (it == chosen.end() || rank(p.get(), size) > rank(it->second, size)) chosen[size] = p.get();
    }
    // Pass 2: write them.
    for (const auto& [size, image] : chosen) {
        Pixbuf square = toThemeSquare(image, size);
        std::string path =
            themeFolder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + iconName + ".png";
        if (!square || !savePng(square.get(), path, result.error)) continue;
        result.sizes.push_back(size);
    }
    if (!result.sizes.empty()) {
        result.error.clear();
        // Icon caches compare the theme folder's time with their own.
        std::error_code ec;
        std::filesystem::last_write_time(themeFolder, std::filesystem::file_time_type::clock::now(), ec);
    }
    return result;
}

}  // namespace platform
