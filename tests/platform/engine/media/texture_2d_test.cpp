// Texture2D: raw loads and their refusal, read-back caching, RGBA32 pixels, guards.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/media/texture_2d.h"
#include "tests/platform/engine/media/texture_test_support.h"

namespace engine {
namespace {

using texture_test::PutLe16;
using texture_test::PutLe32;

// A DXT1 block of one colour (565) with every index 0.
std::vector<std::uint8_t> SolidDxt1Block(std::uint16_t colour) {
    // Eight bytes: two 565 end colours, then a 2-bit index for each of the 16 pixels. Index 0
    // picks the first colour, so the second never shows.
    std::vector<std::uint8_t> b;
    PutLe16(b, colour);
    PutLe16(b, 0);
    PutLe32(b, 0);
    return b;
}

std::vector<std::uint8_t> Repeat(const std::vector<std::uint8_t>& block, int times) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), block.begin(), block.end());
    return out;
}

// The 565 values 0xF800 and 0x07E0 decode to exactly these colours, since a channel with all its
// bits set expands to 255.
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};

class Texture2DTest : public testing::WorldFixture {};

TEST_F(Texture2DTest, WrongByteCountIsRefusedAndTheTextureKeepsItsData) {
    Texture2D tex(8, 8, TextureFormat::DXT1);  // 2 x 2 blocks, 32 bytes
    const auto red = Repeat(SolidDxt1Block(0xF800), 4);
    ASSERT_TRUE(tex.LoadRawTextureData(red.data(), red.size()));
    ASSERT_EQ(tex.GetPixel32(5, 6), kRed);

    // Five blocks make 40 bytes, fewer than the 256 claimed by the last case, so the count has to
    // be checked before any byte is read. The colour differs from the loaded one so that a load
    // that got through would show.
    const auto green = Repeat(SolidDxt1Block(0x07E0), 5);
    for (std::size_t bytes : {std::size_t{31}, std::size_t{33}, std::size_t{0}, std::size_t{8 * 8 * 4}}) {
        log->Clear();
        EXPECT_FALSE(tex.LoadRawTextureData(green.data(), bytes)) << bytes;
        ASSERT_EQ(LogTexts(LogLevel::Error).size(), 1u) << bytes;
        EXPECT_NE(LogTexts(LogLevel::Error)[0].find("takes 32 bytes, got " + std::to_string(bytes)), std::string::npos)
            << LogTexts(LogLevel::Error)[0];
    }
    // Here the count is the right one, so it is the null pointer that is refused.
    EXPECT_FALSE(tex.LoadRawTextureData(nullptr, 32));
    EXPECT_TRUE(std::equal(red.begin(), red.end(), tex.GetRawTextureData().begin(), tex.GetRawTextureData().end()));
    for (const Color32& p : tex.GetPixels32()) EXPECT_EQ(p, kRed);
}

TEST_F(Texture2DTest, ReadBackFollowsTheLatestLoad) {
    Texture2D tex(4, 4, TextureFormat::DXT1);
    const auto red = SolidDxt1Block(0xF800);
    const auto green = SolidDxt1Block(0x07E0);
    ASSERT_TRUE(tex.LoadRawTextureData(red.data(), red.size()));
    // This read matters: it makes the texture decode its first load, and those pixels must be
    // dropped when the second load arrives, or green would still read as red.
    EXPECT_EQ(tex.GetPixels32().front(), kRed);
    ASSERT_TRUE(tex.LoadRawTextureData(std::span<const std::uint8_t>(green)));
    EXPECT_EQ(tex.GetPixels32().front(), kGreen);
    EXPECT_EQ(tex.GetPixel32(3, 3), kGreen);
}

TEST_F(Texture2DTest, RgbFormatsReadBackOpaque) {
    // Three-colour DXT1 block (c0 <= c1) whose pixels all use index 3, transparent black
    // in the block encoding: the RGB format reads it as opaque black.
    std::vector<std::uint8_t> block;
    PutLe16(block, 0x0000);
    PutLe16(block, 0xFFFF);
    PutLe32(block, 0xFFFFFFFFu);
    Texture2D tex(4, 4, TextureFormat::DXT1);
    ASSERT_TRUE(tex.LoadRawTextureData(block.data(), block.size()));
    EXPECT_EQ(tex.GetPixel32(1, 2), (Color32{0, 0, 0, 255}));

    // A new texture holds zero bytes, which every RGB format reads opaque (ETC1's zero
    // block is base colour 0 with the small positive modifier, +2).
    const std::pair<TextureFormat, Color32> fresh[] = {
        {TextureFormat::DXT1, {0, 0, 0, 255}},
        {TextureFormat::ETC_RGB4, {2, 2, 2, 255}},
        {TextureFormat::PVRTC_RGB2, {0, 0, 0, 255}},
        {TextureFormat::PVRTC_RGB4, {0, 0, 0, 255}},
    };
    for (const auto& [format, colour] : fresh) {
        // Sides of 16 suit all four formats; the PVRTC ones can be read back only when the sides
        // are powers of two.
        Texture2D zero(16, 16, format);
        EXPECT_EQ(zero.GetPixels32().size(), 256u);
        EXPECT_EQ(zero.GetPixel32(15, 15), colour) << TextureFormatName(format);
    }
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(Texture2DTest, TranslucentPvrtcReadsBackOpaqueAndAstcKeepsItsAlpha) {
    // One PVRTC 4 bpp word of translucent colours A (alpha 238, red) and B (alpha 102,
    // (0, 140, 255)), modulation 0 everywhere but pixel (3, 0), which shows B: the
    // RGB format reads both opaque.
    std::vector<std::uint8_t> word;
    // Modulation takes 2 bits per pixel, so bits 6 and 7 belong to the fourth pixel of the first
    // row, and the value 3 there selects B entirely.
    PutLe32(word, 3u << 6);
    // B fills the upper half and A the lower. A clear top bit in a half marks a translucent colour
    // with 3 bits of alpha, widened to 4 bits with a zero below: 3 becomes 6 and 6 * 17 = 102,
    // while 7 becomes 14 and 14 * 17 = 238. B's green of 8 widens to 17 in 5 bits, then to 140 in
    // 8.
    PutLe32(word, (((3u << 12) | (8u << 4) | 15u) << 16) | (7u << 12) | (15u << 8));
    // With only one word, its neighbours wrap round to itself, so interpolation leaves A and B
    // constant over the whole texture.
    Texture2D pvrtc(4, 4, TextureFormat::PVRTC_RGB4);
    ASSERT_TRUE(pvrtc.LoadRawTextureData(word.data(), word.size()));
    EXPECT_EQ(pvrtc.GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(pvrtc.GetPixel32(3, 0), (Color32{0, 140, 255, 255}));

    // An ASTC void-extent block of (255, 128, 0) at alpha 64 keeps that alpha.
    std::vector<std::uint8_t> block;
    // The low nine bits mark a void-extent block and the clear bit 9 selects 16-bit normalised
    // colour. The remaining ones, here and in the next word, mean that no extent is given.
    PutLe32(block, 0xFFFFFDFCu);
    PutLe32(block, 0xFFFFFFFFu);
    // Multiplying by 257 spreads a byte over 16 bits exactly, as 255 * 257 = 65535, so decoding
    // returns the same byte. Red is in the low half and green in the high half; the next word has
    // blue, 0, below alpha.
    PutLe32(block, (128u * 257u) << 16 | 255u * 257u);
    PutLe32(block, (64u * 257u) << 16);
    Texture2D astc(8, 8, TextureFormat::ASTC_RGBA_8x8);
    ASSERT_TRUE(astc.LoadRawTextureData(block.data(), block.size()));
    EXPECT_EQ(astc.GetPixel32(5, 6), (Color32{255, 128, 0, 64}));
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(Texture2DTest, Rgba32TakesPixelsAndStoresThemAsBytes) {
    Texture2D tex(2, 2);
    EXPECT_EQ(tex.Format(), TextureFormat::RGBA32);
    const std::vector<Color32> pixels = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ASSERT_TRUE(tex.SetPixels32(pixels));
    EXPECT_EQ(tex.GetPixels32(), pixels);
    EXPECT_EQ(tex.GetPixel32(0, 1), (Color32{9, 10, 11, 12}));  // row 1, column 0
    const std::vector<std::uint8_t> raw(tex.GetRawTextureData().begin(), tex.GetRawTextureData().end());
    EXPECT_EQ(raw, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

    // Raw bytes load the other way round.
    const std::vector<std::uint8_t> bytes = {200, 100, 50, 25, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_TRUE(tex.LoadRawTextureData(bytes.data(), bytes.size()));
    EXPECT_EQ(tex.GetPixel32(0, 0), (Color32{200, 100, 50, 25}));
    EXPECT_EQ(tex.GetPixel32(1, 1), (Color32{1, 1, 1, 1}));
}

TEST_F(Texture2DTest, SetPixels32RefusesOtherFormatsAndCounts) {
    Texture2D rgba(2, 2);
    EXPECT_FALSE(rgba.SetPixels32(std::vector<Color32>(3)));
    EXPECT_FALSE(rgba.SetPixels32(std::vector<Color32>(5)));
    EXPECT_EQ(rgba.GetPixel32(1, 1), Color32{});

    Texture2D dxt(4, 4, TextureFormat::DXT1);
    // Sixteen pixels is the right count for 4 x 4, so the refusal is about the format. The read
    // below then finds the opaque black of a new texture, not red.
    EXPECT_FALSE(dxt.SetPixels32(std::vector<Color32>(16, kRed)));
    EXPECT_EQ(dxt.GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
    // One error for each refusal: too few pixels, too many, and the wrong format.
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 3u);
    EXPECT_TRUE(Logged(LogLevel::Error, "Texture2D.SetPixels32: only RGBA32 textures take pixels, this one is DXT1"));
}

TEST_F(Texture2DTest, PixelOutsideTheTextureIsAnErrorAndTransparentBlack) {
    Texture2D tex(3, 2);
    ASSERT_TRUE(tex.SetPixels32(std::vector<Color32>(6, kRed)));
    // One step beyond each of the four edges; the check after the loop reads the last pixel that
    // is still inside.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
        log->Clear();
        EXPECT_EQ(tex.GetPixel32(x, y), Color32{}) << x << "," << y;
        EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    }
    EXPECT_EQ(tex.GetPixel32(2, 1), kRed);
}

TEST_F(Texture2DTest, ImpossibleSizesGiveAnEmptyTexture) {
    // One side of each pair is usable by itself, yet the texture ends up with both sides 0 and
    // logs a single error.
    for (auto [w, h] : {std::pair{-1, 4}, std::pair{4, -8}, std::pair{kMaxTextureSide + 1, 1}}) {
        log->Clear();
        Texture2D tex(w, h, TextureFormat::DXT1);
        EXPECT_EQ(tex.Width(), 0);
        EXPECT_EQ(tex.Height(), 0);
        EXPECT_TRUE(tex.GetPixels32().empty());
        EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    }
}

TEST_F(Texture2DTest, PvrtcOfANonPowerOfTwoSideCannotBeReadBack) {
    Texture2D tex(12, 8, TextureFormat::PVRTC_RGB4);  // 3 x 2 words: stored, not decodable
    // 3 * 2 words of 8 bytes: the storage has its normal size even though the pixels cannot be
    // decoded.
    EXPECT_EQ(tex.GetRawTextureData().size(), 48u);
    EXPECT_EQ(tex.GetPixel32(0, 0), Color32{});
    // The list still has an entry for each of the 12 * 8 pixels.
    EXPECT_EQ(tex.GetPixels32().size(), 96u);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);  // once per load, not per read
}

TEST_F(Texture2DTest, ApplyCountsUploadsForTheRenderer) {
    Texture2D tex(4, 4, TextureFormat::ETC_RGB4);
    EXPECT_EQ(tex.AppliedVersion(), 0u);
    tex.Apply();
    tex.Apply();
    // No data changed between the two calls, so the version counts calls to Apply and not changes.
    EXPECT_EQ(tex.AppliedVersion(), 2u);
}

}  // namespace
}  // namespace engine
