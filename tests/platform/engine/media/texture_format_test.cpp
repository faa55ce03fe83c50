// Texture formats: names and byte sizes, including rounding to whole blocks and overflow.
#include <gtest/gtest.h>

#include <climits>

#include "platform/engine/media/texture_format.h"

namespace engine {
namespace {

TEST(TextureFormatTest, NamesAreTheFormatIdentifiers) {
    EXPECT_STREQ(TextureFormatName(TextureFormat::DXT1), "DXT1");
    EXPECT_STREQ(TextureFormatName(TextureFormat::ETC_RGB4), "ETC_RGB4");
    EXPECT_STREQ(TextureFormatName(TextureFormat::PVRTC_RGB2), "PVRTC_RGB2");
    EXPECT_STREQ(TextureFormatName(TextureFormat::PVRTC_RGB4), "PVRTC_RGB4");
    EXPECT_STREQ(TextureFormatName(TextureFormat::ASTC_RGBA_8x8), "ASTC_RGBA_8x8");
    EXPECT_STREQ(TextureFormatName(TextureFormat::RGBA32), "RGBA32");
}

struct SizeCase {
    TextureFormat format;
    int width, height;
    std::size_t bytes;
};

TEST(TextureFormatTest, ByteSizesPerFormat) {
    const SizeCase cases[] = {
        // The sizes the sequence player allocates for a 1024-pixel texture.
        {TextureFormat::DXT1, 1024, 1024, 1024 * 1024 / 2},
        {TextureFormat::ETC_RGB4, 1024, 1024, 1024 * 1024 / 2},
        {TextureFormat::PVRTC_RGB4, 1024, 1024, 1024 * 1024 / 2},
        {TextureFormat::PVRTC_RGB2, 1024, 1024, 1024 * 1024 / 4},
        {TextureFormat::ASTC_RGBA_8x8, 1024, 1024, 128 * 128 * 16},
        {TextureFormat::ASTC_RGBA_8x8, 1000, 1000, 125 * 125 * 16},
        {TextureFormat::ASTC_RGBA_8x8, 1001, 1001, 126 * 126 * 16},
        {TextureFormat::RGBA32, 1024, 1024, 1024 * 1024 * 4},
        // Non-square and partial blocks round up to whole blocks.
        {TextureFormat::DXT1, 5, 3, 2 * 1 * 8},
        {TextureFormat::ETC_RGB4, 1, 9, 1 * 3 * 8},
        {TextureFormat::PVRTC_RGB4, 64, 16, 16 * 4 * 8},
        {TextureFormat::PVRTC_RGB2, 16, 32, 2 * 8 * 8},
        {TextureFormat::PVRTC_RGB2, 4, 4, 8},  // smaller than one word: still one word
        {TextureFormat::ASTC_RGBA_8x8, 9, 1, 2 * 16},
        {TextureFormat::RGBA32, 3, 2, 24},
        {TextureFormat::DXT1, 0, 0, 0},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(TextureByteSize(c.format, c.width, c.height), c.bytes)
            << TextureFormatName(c.format) << " " << c.width << "x" << c.height;
    }
}

TEST(TextureFormatTest, NegativeSidesHaveNoSizeAndLargeOnesDoNotWrap) {
    EXPECT_FALSE(TextureByteSize(TextureFormat::DXT1, -4, 4));
    EXPECT_FALSE(TextureByteSize(TextureFormat::RGBA32, 4, -1));
    // The largest sides still give the exact size, with partial blocks rounded up.
    const auto side = static_cast<std::size_t>(INT_MAX);
    EXPECT_EQ(TextureByteSize(TextureFormat::RGBA32, INT_MAX, INT_MAX), side * side * 4);
    EXPECT_EQ(TextureByteSize(TextureFormat::ASTC_RGBA_8x8, INT_MAX, 8), (side / 8 + 1) * 16);
}

}  // namespace
}  // namespace engine
