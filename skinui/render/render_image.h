#pragma once
// Images: loading and decoding (stb_image into premultiplied ARGB32 Cairo surfaces), the image tables that
// keep each decoded image once, and the painters for images and image descriptions (nine-grid with
// unscaled corners, hole, tiling, fade, "dest" and "source").
//
// A control keeps one TDrawInfo per image attribute and paints it with
//     DrawImageString(cr, manager, images, itemRect, paintRect, bkImage_);
// where `images` is its window's CImageTable. UI thread only.
//
// HiDPI: sizes and the "source", "dest" and "corner" of descriptions are layout pixels at every scale. On a
// paint context whose device scale is 2, a skin file "name@2x.png" beside "name.png" is preferred; such an
// image keeps its layout size and carries its pixels at twice the density.
#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "skinui/base/attribute_values.h"
#include "skinui/base/image_description.h"

namespace SkinUI {

class IRenderResources;

// A decoded image ("ImageInfo"): a top-down 32-bit surface with premultiplied alpha.
struct TImageData {
    TImageData() = default;
    ~TImageData();
    TImageData(const TImageData&) = delete;
    TImageData& operator=(const TImageData&) = delete;

    cairo_surface_t* surface = nullptr;  // CAIRO_FORMAT_ARGB32, owned; its device scale is `scale`
    int width = 0;                       // layout pixels
    int height = 0;
    int scale = 1;         // surface pixels per layout pixel
    bool alpha = false;    // some pixel is not fully opaque, or was masked
    std::wstring resType;  // where it came from (empty: a skin file)
    uint32_t mask = 0;
};

// Turns RGBA bytes (`width` x `height`, 4 bytes a pixel, rows packed) into an image. Pixels with an alpha
// below 255 are premultiplied; a converted pixel equal to `mask` (0xAARRGGBB, 0 for none) becomes fully
// transparent. Null when the size is empty or beyond what a surface can hold.
std::unique_ptr<TImageData> MakeImage(const uint8_t* rgba, int width, int height, uint32_t mask);

// Decodes PNG, JPEG, BMP, GIF (first frame) and the other formats stb_image reads. Null for anything it
// cannot decode.
std::unique_ptr<TImageData> DecodeImage(const uint8_t* bytes, size_t length, uint32_t mask);

// Finds the bytes and decodes them: with no resource type, the skin file `name` (LoadFileData); with
// kColorResourceType, one pixel of the colour `name` ("#" optional); with another type, the resource
// module's resource of that type and name. When no bytes were found, `name` is opened as a plain path
// (relative to the current folder). Null when nothing could be loaded; nothing is logged.
std::unique_ptr<TImageData> LoadImage(const std::wstring& name, const std::wstring& resType, uint32_t mask);

// The scale a paint context draws at (its target's device scale): 2 from 1.5 up, else 1.
int DeviceScaleOf(cairo_t* cr);
// The name of the picture drawn for `scale`: "common\\close.png" -> "common\\close@2x.png" for 2; `name`
// itself for 1.
std::wstring ScaledImageName(const std::wstring& name, int scale);
// Makes `image` a picture at `scale`: its layout size becomes its pixel size divided by `scale`. False (and
// unchanged) when the pixel size does not divide.
bool SetImageScale(TImageData& image, int scale);

// Decoded images by name. A paint manager owns one for its window; Shared() is the process-wide one.
// Images stay until the table is cleared or destroyed, so draw records may keep pointers to them.
class CImageTable {
public:
    CImageTable() = default;
    CImageTable(const CImageTable&) = delete;
    CImageTable& operator=(const CImageTable&) = delete;

    // Null when absent.
    const TImageData* Find(const std::wstring& name, const std::wstring& resType, uint32_t mask) const;
    // Stores `image` (replacing one of the same key) and returns it.
    const TImageData* Add(const std::wstring& name, const std::wstring& resType, uint32_t mask,
                          std::unique_ptr<TImageData> image);
    size_t Size() const { return images_.size(); }
    void Clear() {
        images_.clear();
        missing_.clear();
    }
    // Remembers that `name` could not be loaded, so that optional pictures (the 2x ones) are tried once.
    void AddMissing(const std::wstring& name, const std::wstring& resType, uint32_t mask) {
        missing_.insert(Key{name, resType, mask});
    }
    bool IsMissing(const std::wstring& name, const std::wstring& resType, uint32_t mask) const {
        return missing_.count(Key{name, resType, mask}) > 0;
    }

    static CImageTable& Shared();

private:
    // The same file read with another mask is another image.
    using Key = std::tuple<std::wstring, std::wstring, uint32_t>;
    std::map<Key, std::unique_ptr<TImageData>> images_;
    std::set<Key> missing_;
};

// The image `name`: when the manager has an "Image" registered under that name, its resource type and
// mask are used. Looks in `windowImages`, then in CImageTable::Shared(), else loads the image and adds it
// to `windowImages`. Null when it cannot be loaded. `manager` may be null. `hsl` has no effect (the hue
// adjustment is never turned on). At `scale` 2 a skin file's "@2x" picture comes first when it exists.
const TImageData* GetImageEx(CImageTable& windowImages, const IRenderResources* manager, const std::wstring& name,
                             const std::wstring& resType = {}, uint32_t mask = 0, bool hsl = false, int scale = 1);

// Draws `source` of `image` into `dest`, only where it meets `paint`:
// - same size and no corners: one unscaled copy;
// - otherwise a nine-grid: corners at their own size, top and bottom edges stretched horizontally, left
//   and right edges vertically, the centre stretched, or repeated along x / y when `xtiled` / `ytiled`,
//   or left out with `hole`.
// `fade` (0 to 255) multiplies the image's own alpha.
void DrawImage(cairo_t* cr, const TImageData& image, const SkinRect& dest, const SkinRect& paint,
               const SkinRect& source, const SkinRect& corners, int fade = 255, bool hole = false, bool xtiled = false,
               bool ytiled = false);

// Parses the record's description and looks its image up for `scale`, once per scale (a failed load is not
// retried until info.Set). The image, or null when there is none to draw.
const TImageData* LoadDrawInfo(const IRenderResources* manager, CImageTable& images, TDrawInfo& info, int scale = 1);

// What a control changes of an image description when painting it.
struct TImageDrawOptions {
    std::optional<SkinRect> dest;    // replaces "dest": offsets in the control (the progress bar's filled part)
    std::optional<SkinRect> source;  // replaces "source" (one picture of a "standardimage")
    int opacity = 255;               // scales the description's fade (a button's cross-fade)

    TImageDrawOptions& Dest(const SkinRect& r) {
        dest = r;
        return *this;
    }
    TImageDrawOptions& Source(const SkinRect& r) {
        source = r;
        return *this;
    }
    TImageDrawOptions& Opacity(int o) {
        opacity = o;
        return *this;
    }
};

// Paints one image attribute of a control whose item rectangle is `control`, where it meets `paint`.
// The destination is the control rectangle, or "dest" placed at the control's top-left corner; it is
// clipped at the control's edge, the image keeping its scale. False when there is no image to draw.
//     DrawImageString(cr, manager, images, GetPos(), paintRect, normalImage_);
//     DrawImageString(cr, manager, images, GetPos(), paintRect, foreImage_, TImageDrawOptions().Dest(filled));
bool DrawImageString(cairo_t* cr, const IRenderResources* manager, CImageTable& images, const SkinRect& control,
                     const SkinRect& paint, TDrawInfo& info, const TImageDrawOptions& options = {});

}  // namespace SkinUI
