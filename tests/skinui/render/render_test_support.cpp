/*
 * Turns pixel functions into packed RGBA buffers and PNG bytes through stb_image_write, so fixture
 * images never pass through the decoder under test. inkOf scans a canvas for the box around pixels
 * that differ from a background. expectMatchesReference reads a committed PNG with cairo and
 * compares it with the canvas channel by channel via near(). It then either rewrites the reference
 * and skips, passes, or records a failure after writing the drawn image and a diff image under the
 * build folder.
 */
#include "render_test_support.h"

// The PNG writer is compiled here, once for each test program that uses these helpers.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>

namespace render_test {

namespace fs = std::filesystem;

// The box starts inverted (INT_MAX/INT_MIN) and each non-background pixel widens it. A lone ink
// pixel at (3, 5) gives left = right = 3 and top = bottom = 5; an all-background canvas leaves it
// inverted, so any() is false.
Ink inkOf(Canvas& canvas, uint32_t background) {
    Ink ink;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.at(x, y) == background) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Reorders 0xAARRGGBB into R, G, B, A bytes without premultiplying: 0x80FF00FF becomes FF 00 FF
// 80. Sizes use size_t so large widths, such as 40000, do not overflow int.
std::vector<uint8_t> rgbaOf(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixel(x, y);
            uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
            out[3] = uint8_t(p >> 24);
        }
    }
    return rgba;
}

// stb hands the encoded file out in pieces through the callback, which appends each piece to
// bytes. The stride width * 4 matches rgbaOf's packed rows.
std::vector<uint8_t> pngOf(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint8_t> rgba = rgbaOf(width, height, pixel);
    std::vector<uint8_t> bytes;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4);
    return bytes;
}

// The reference lives under the source tree, while diffs go under the build tree, so failures
// never touch committed files.
void expectMatchesReference(Canvas& canvas, const std::string& name, int tolerance, const std::string& folder) {
    const fs::path reference = fs::path(NIMBARO_SOURCE_DIR) / folder / "reference" / name;
    cairo_surface_flush(canvas.surface());
    const char* update = std::getenv("NIMBARO_UPDATE_REFERENCES");
    // Only the exact value "1" switches to update mode.
    if (update && std::string(update) == "1") {
        ASSERT_EQ(cairo_surface_write_to_png(canvas.surface(), reference.c_str()), CAIRO_STATUS_SUCCESS);
        // A written reference proves nothing about the drawing: say so instead of passing.
        GTEST_SKIP() << "wrote " << reference << "; look at it, then run again without NIMBARO_UPDATE_REFERENCES";
    }
    const fs::path diffDir = fs::path(NIMBARO_BINARY_DIR) / folder / "diff";
    // ADD_FAILURE is non-fatal, so the caller's test goes on after a mismatch.
    auto writeFailure = [&](const char* why) {
        fs::create_directories(diffDir);
        cairo_surface_write_to_png(canvas.surface(), (diffDir / name).c_str());
        ADD_FAILURE() << name << ": " << why << "; drawn image in " << (diffDir / name).string();
    };

    // A missing or bad file yields an error surface rather than null, so the status is checked and
    // the surface still destroyed.
    cairo_surface_t* expected = cairo_image_surface_create_from_png(reference.c_str());
    if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(expected);
        writeFailure("reference image missing or unreadable");
        return;
    }
    const int width = canvas.width(), height = canvas.height();
    if (cairo_image_surface_get_width(expected) != width || cairo_image_surface_get_height(expected) != height) {
        cairo_surface_destroy(expected);
        writeFailure("size differs from the reference");
        return;
    }
    cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const unsigned char* data = cairo_image_surface_get_data(expected);
    const int stride = cairo_image_surface_get_stride(expected);
    unsigned char* diffData = cairo_image_surface_get_data(diff);
    const int diffStride = cairo_image_surface_get_stride(diff);
    int differing = 0;
    // Every pixel is counted and also painted into the diff. Mismatches are pure red; matches have
    // each channel halved and lifted by 0x80, so black shows as 0x808080. Masking with 0xFE before
    // the shift keeps bits from crossing channels.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t want = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            uint32_t got = canvas.at(x, y);
            bool same = near(want, got, tolerance);
            differing += same ? 0 : 1;
            // Matching pixels are kept faintly so the differences can be placed.
            reinterpret_cast<uint32_t*>(diffData + y * diffStride)[x] =
                same ? (0xFF000000u | ((got & 0xFEFEFE) >> 1) | 0x808080u) : 0xFFFF0000u;
        }
    }
    // The diff was written straight into memory; marking it dirty lets cairo's PNG writer see
    // those pixels.
    cairo_surface_mark_dirty(diff);
    cairo_surface_destroy(expected);
    if (differing > 0) {
        fs::create_directories(diffDir);
        cairo_surface_write_to_png(diff, (diffDir / (name + ".diff.png")).c_str());
        writeFailure((std::to_string(differing) + " pixels differ by more than " + std::to_string(tolerance) +
                      "; differences in " + (diffDir / (name + ".diff.png")).string())
                         .c_str());
    }
    cairo_surface_destroy(diff);
}

}  // namespace render_test
