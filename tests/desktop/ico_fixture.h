/*
 * pngBytes paints a uniform ARGB rectangle with cairo and collects the PNG stream in a string.
 * icoBytes writes an ICO header, then one 16-byte directory entry per image, then the image data
 * in the same order. Each image is either such a PNG or a 32-bit bitmap followed by an all-zero
 * mask. pngFacts reads the size and centre pixel back from a written PNG, undoing cairo's
 * premultiplied alpha. hugePng hand-assembles a valid PNG whose all-zero rows compress to a small
 * file however large its declared size.
 */
#pragma once
// Small icon files for tests: ".ico" files with plain-colour images stored either as bitmaps (the classic
// form) or as PNG data, and a reader for the PNGs the installer writes.
#include <cairo.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct IcoImage {
    int width;
    int height;
    uint32_t argb;  // straight (not premultiplied) colour of every pixel
    bool png;       // stored as PNG data rather than a bitmap
};

inline std::string pngBytes(int width, int height, uint32_t argb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    // SOURCE replaces the surface's pixels instead of blending over its transparent start, so a
    // translucent colour is stored as given.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Channels come from 0xAARRGGBB: 0x80FF0000 gives red 1.0 and alpha 128/255.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Every chunk cairo emits is appended to the string passed as closure; the callback
            // never reports an error.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

inline std::string icoBytes(const std::vector<IcoImage>& images) {
    auto le16 = [](std::string& b, uint32_t v) {
        b += char(v & 0xFF);
        b += char((v >> 8) & 0xFF);
    };
    auto le32 = [&](std::string& b, uint32_t v) {
        le16(b, v & 0xFFFF);
        le16(b, v >> 16);
    };
    std::vector<std::string> data;
    for (const IcoImage& im : images) {
        if (im.png) {
            data.push_back(pngBytes(im.width, im.height, im.argb));
            continue;
        }
        std::string d;
        // A 40-byte BITMAPINFOHEADER: width, doubled height, one plane, 32 bits, then six zero
        // fields.
        le32(d, 40);
        le32(d, uint32_t(im.width));
        le32(d, uint32_t(im.height * 2));  // colour rows, then the mask rows
        le16(d, 1);
        le16(d, 32);
        for (int i = 0; i < 6; ++i) le32(d, 0);
        // Written little-endian, each pixel lands in memory as B, G, R, A.
        for (int i = 0; i < im.width * im.height; ++i) le32(d, im.argb);  // little-endian BGRA
        // Each 1-bit mask row is padded to whole 32-bit words: a width of 30 gives (30+31)/32*4 =
        // 4 bytes.
        int maskRow = ((im.width + 31) / 32) * 4;
        d.append(size_t(maskRow * im.height), '\0');
        data.push_back(d);
    }
    std::string out;
    le16(out, 0);
    le16(out, 1);
    le16(out, uint32_t(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: 38 for two
    // images.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // An entry holds a side in one byte, so 256 or more is written as 0.
        out += char(images[i].width >= 256 ? 0 : images[i].width);
        out += char(images[i].height >= 256 ? 0 : images[i].height);
        out += char(0);
        out += char(0);
        le16(out, 1);
        le16(out, 32);
        le32(out, uint32_t(data[i].size()));
        le32(out, offset);
        offset += uint32_t(data[i].size());
    }
    for (const auto& d : data) out += d;
    return out;
}

// Width, height and the straight ARGB colour of the centre pixel of a PNG file; zeros when unreadable.
struct PngFacts {
    int width = 0;
    int height = 0;
    uint32_t centre = 0;
};
inline PngFacts pngFacts(const std::string& path) {
    PngFacts f;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        f.width = cairo_image_surface_get_width(s);
        f.height = cairo_image_surface_get_height(s);
        // The centre is row height/2, column width/2: (16, 16) for a 32×32 image.
        const unsigned char* row = cairo_image_surface_get_data(s) + (f.height / 2) * cairo_image_surface_get_stride(s);
        uint32_t p = reinterpret_cast<const uint32_t*>(row)[f.width / 2];
        uint32_t a = p >> 24;
        // cairo stores premultiplied colour; un divides by alpha with rounding: alpha 128, red 128
        // gives (32640+64)/128 = 255. A fully transparent pixel gives 0.
        auto un = [a](uint32_t c) { return a ? (c * 255 + a / 2) / a : 0; };
        f.centre = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
    }
    cairo_surface_destroy(s);
    return f;
}

// A PNG whose head declares width × height, with every row of pixels present (zeros): decoding it whole
// takes width × height × 4 bytes.
inline std::string hugePng(uint32_t width, uint32_t height) {
    auto be32 = [](std::string& b, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, uint32_t(data.size()));
        std::string body = type + data;
        out += body;
        // The CRC covers the chunk type and data but not the length field.
        be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    // Bit depth 8, colour type 6 (RGBA), then zero compression, filter and interlace.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    chunk(png, "IHDR", ihdr);
    z_stream z{};
    // windowBits 15 gives the zlib wrapper IDAT needs; Z_RLE keeps compressing zero rows cheap.
    deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_RLE);
    // Each row is filter byte 0 followed by width × 4 zero bytes: 64001 bytes at width 16000.
    std::string row(size_t(width) * 4 + 1, '\0'), packed;
    std::vector<unsigned char> out(1 << 16);
    // The extra pass after the last row gives no input and Z_FINISH to close the stream.
    for (uint32_t y = 0; y <= height; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = y < height ? uInt(row.size()) : 0;
        int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        // Output that fills the whole buffer may have more pending, so deflate runs again until
        // space is left over.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace testing_support
