// Texture formats: names and byte sizes, including rounding to whole blocks and overflow.
#include <gtest/gtest.h>

#include <climits>

#include "platform/texture/texture_format.h"

namespace texture {
namespace {

TEST(TextureFormatTest, NamesAreTheFormatIdentifiers) {
    EXPECT_STREQ(FormatName(Format::DXT1), "DXT1");
    EXPECT_STREQ(FormatName(Format::ETC_RGB4), "ETC_RGB4");
    EXPECT_STREQ(FormatName(Format::PVRTC_RGB2), "PVRTC_RGB2");
    EXPECT_STREQ(FormatName(Format::PVRTC_RGB4), "PVRTC_RGB4");
    EXPECT_STREQ(FormatName(Format::ASTC_RGBA_8x8), "ASTC_RGBA_8x8");
    EXPECT_STREQ(FormatName(Format::RGBA32), "RGBA32");
}

struct SizeCase {
    Format format;
    int width, height;
    std::size_t bytes;
};

TEST(TextureFormatTest, ByteSizesPerFormat) {
    const SizeCase cases[] = {
        // The sizes the sequence player allocates for a 1024-pixel texture.
        {Format::DXT1, 1024, 1024, 1024 * 1024 / 2},
        {Format::ETC_RGB4, 1024, 1024, 1024 * 1024 / 2},
        {Format::PVRTC_RGB4, 1024, 1024, 1024 * 1024 / 2},
        {Format::PVRTC_RGB2, 1024, 1024, 1024 * 1024 / 4},
        {Format::ASTC_RGBA_8x8, 1024, 1024, 128 * 128 * 16},
        {Format::ASTC_RGBA_8x8, 1000, 1000, 125 * 125 * 16},
        {Format::ASTC_RGBA_8x8, 1001, 1001, 126 * 126 * 16},
        {Format::RGBA32, 1024, 1024, 1024 * 1024 * 4},
        // Non-square and partial blocks round up to whole blocks.
        {Format::DXT1, 5, 3, 2 * 1 * 8},
        {Format::ETC_RGB4, 1, 9, 1 * 3 * 8},
        {Format::PVRTC_RGB4, 64, 16, 16 * 4 * 8},
        {Format::PVRTC_RGB2, 16, 32, 2 * 8 * 8},
        {Format::PVRTC_RGB2, 4, 4, 8},  // smaller than one word: still one word
        {Format::ASTC_RGBA_8x8, 9, 1, 2 * 16},
        {Format::RGBA32, 3, 2, 24},
        {Format::DXT1, 0, 0, 0},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(ByteSize(c.format, c.width, c.height), c.bytes)
            << FormatName(c.format) << " " << c.width << "x" << c.height;
    }
}

TEST(TextureFormatTest, NegativeSidesHaveNoSizeAndLargeOnesDoNotWrap) {
    EXPECT_FALSE(ByteSize(Format::DXT1, -4, 4));
    EXPECT_FALSE(ByteSize(Format::RGBA32, 4, -1));
    // The largest sides still give the exact size, with partial blocks rounded up.
    const auto side = static_cast<std::size_t>(INT_MAX);
    EXPECT_EQ(ByteSize(Format::RGBA32, INT_MAX, INT_MAX), side * side * 4);
    EXPECT_EQ(ByteSize(Format::ASTC_RGBA_8x8, INT_MAX, 8), (side / 8 + 1) * 16);
}

}  // namespace
}  // namespace texture
