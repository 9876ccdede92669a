/*
 * Tests the icon-theme code. themeSizeFor maps an image size to a theme size folder. icoDirectory
 * parses and validates an ICO directory. installThemeIcon writes one square PNG per chosen size
 * under theme/NxN/apps/<name>.png and reports the sizes written, or an error text. Inputs are
 * built, and outputs read back, with the ico_fixture.h helpers.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "desktop/ico_fixture.h"
#include "platform/icon_theme.h"
#include "support/test_env.h"

using namespace testing_support;

namespace {

TEST(IconTheme, SizesGoToTheNearestThemeFolder) {
    struct Case {
        int w, h, size;
    } cases[] = {
        {16, 16, 16}, {48, 48, 48}, {256, 256, 256}, {40, 40, 36},    {42, 42, 48},  // 42 is as near 36 as 48
        {1, 1, 16},   {20, 10, 22}, {10, 30, 32},    {600, 600, 512},
    };
    // Non-square images go by their larger side (20×10 to 22, 10×30 to 32); anything below 16 goes
    // to 16 and anything above 512 to 512.
    for (const auto& c : cases) EXPECT_EQ(platform::themeSizeFor(c.w, c.h), c.size) << c.w << "x" << c.h;
}

TEST(IconTheme, IcoDirectoryRefusesWhatIsNoIconFile) {
    std::string good = icoBytes({{16, 16, 0xFF000000, false}, {32, 32, 0xFFFFFFFF, true}});
    auto dir = platform::icoDirectory(good);
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[0].width, 16);
    EXPECT_EQ(dir[1].height, 32);
    // The first image begins after the 6-byte header and two 16-byte entries.
    EXPECT_EQ(dir[0].offset, 6u + 32u);

    std::string cursor = good;
    // Byte 2 holds the resource type; 2 marks a cursor rather than an icon.
    cursor[2] = 2;
    // The image count becomes zero.
    std::string noImages = good.substr(0, 4) + std::string("\0\0", 2);
    // Dropping one byte makes the last image's stated size reach past the end.
    std::string pastTheEnd = good.substr(0, good.size() - 1);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "GAME ICON"},
        {"cursor", cursor},
        {"no images", noImages},
        {"image past the end", pastTheEnd},
        {"directory cut short", good.substr(0, 20)},
    };
    // Twenty bytes end inside the second directory entry.
    for (const auto& c : cases) EXPECT_TRUE(platform::icoDirectory(c.bytes).empty()) << c.what;
}

TEST(IconTheme, EachSizeGetsItsBestImageAsASquarePng) {
    TempDir dir;
    // Two images fall on 32: the exact one wins over the one that needs scaling.
    writeFile(dir.file("a.ico"),
              icoBytes({{30, 30, 0xFF0000FF, false}, {32, 32, 0xFF00FF00, false}, {256, 256, 0x80FF0000, true}}));
    // Both 30 and 32 fall into the 32 folder, so only the exact 32 image is written there; the 256
    // PNG fills its own folder.
    auto result = platform::installThemeIcon(dir.file("a.ico"), dir.file("theme"), "nimbaro-x");
    EXPECT_EQ(result.sizes, (std::vector<int>{32, 256})) << result.error;
    PngFacts p32 = pngFacts(dir.file("theme/32x32/apps/nimbaro-x.png"));
    EXPECT_EQ(p32.width, 32);
    EXPECT_EQ(p32.centre, 0xFF00FF00u) << std::hex << p32.centre;
    PngFacts p256 = pngFacts(dir.file("theme/256x256/apps/nimbaro-x.png"));
    EXPECT_EQ(p256.height, 256);
    // The premultiplied round trip may move alpha by one step.
    EXPECT_NEAR(int(p256.centre >> 24), 0x80, 1) << "translucency kept";
    EXPECT_EQ(p256.centre & 0xFFFFFF, 0xFF0000u) << std::hex << p256.centre;
}

TEST(IconTheme, APictureUnderTheIcoNameIsCentredOnASquare) {
    TempDir dir;
    // A bare PNG under an .ico name: its larger side, 40, gives the 36 folder, and the picture is
    // centred on a 36×36 square.
    writeFile(dir.file("wide.ico"), pngBytes(40, 20, 0xFF336699));
    auto result = platform::installThemeIcon(dir.file("wide.ico"), dir.file("theme"), "nimbaro-w");
    ASSERT_EQ(result.sizes, (std::vector<int>{36})) << result.error;
    PngFacts p = pngFacts(dir.file("theme/36x36/apps/nimbaro-w.png"));
    EXPECT_EQ(p.width, 36);
    EXPECT_EQ(p.height, 36);
    EXPECT_EQ(p.centre, 0xFF336699u) << std::hex << p.centre;
}

long peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB; because it is a peak, the difference measures only growth of
    // that peak.
    return usage.ru_maxrss / 1024;
}

// An icon from the network that declares 16000 × 16000 pixels is refused from its head, before its pixels
// are decoded: neither the memory nor the time of a gigabyte image.
TEST(IconTheme, AHugeDeclaredImageIsRefusedBeforeItIsDecoded) {
    TempDir dir;
    // Decoded whole as RGBA, this would take 16000 × 16000 × 4 = 1,024,000,000 bytes.
    std::string png = hugePng(16000, 16000);
    writeFile(dir.file("huge.ico"), png);
    long before = peakRssMiB();
    auto start = std::chrono::steady_clock::now();
    auto result = platform::installThemeIcon(dir.file("huge.ico"), dir.file("theme"), "nimbaro-huge");
    EXPECT_TRUE(result.sizes.empty());
    EXPECT_FALSE(result.error.empty());
    EXPECT_LT(peakRssMiB() - before, 200) << "MiB more at the peak";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // A side of exactly 1024 still goes in.
    writeFile(dir.file("edge.ico"), pngBytes(1024, 16, 0xFF336699));
    EXPECT_FALSE(platform::installThemeIcon(dir.file("edge.ico"), dir.file("theme"), "nimbaro-edge").sizes.empty());
}

}  // namespace
