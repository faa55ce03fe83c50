// The encoder: every format round-trips a smooth picture through the decoder closely,
// PVRTC words land where the decoder reads them, and sizes an encoder cannot take are
// refused with their code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/texture/testing/texture_test_support.h"
#include "platform/texture/texture_encoder.h"

namespace texture::test {
namespace {

// Opaque gradients of 3 levels a pixel with a darker band: smooth enough for every block format.
std::vector<std::uint8_t> Picture(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool band = y >= height / 2 && y < height / 2 + 4;
            rgba.push_back(static_cast<std::uint8_t>(x * 3));
            rgba.push_back(static_cast<std::uint8_t>(255 - y * 3));
            rgba.push_back(static_cast<std::uint8_t>(band ? 40 : 200));
            rgba.push_back(255);
        }
    return rgba;
}

double MeanError(const std::vector<std::uint8_t>& rgba, const std::vector<Rgba>& back) {
    double sum = 0;
    for (std::size_t i = 0; i < back.size(); ++i) {
        sum += std::abs(int(rgba[i * 4]) - int(back[i].r)) + std::abs(int(rgba[i * 4 + 1]) - int(back[i].g)) +
               std::abs(int(rgba[i * 4 + 2]) - int(back[i].b));
    }
    return sum / double(back.size() * 3);
}

TEST(TextureEncoderTest, EveryFormatRoundTripsThroughTheDecoder) {
    const struct {
        Format format;
        int width, height;
        double maxMeanError;
    } cases[] = {
        // Mean error per channel, measured: DXT1 2.1, ETC1 2.0, PVRTC 6.7 (the band's edges),
        // ASTC 2.9; a misplaced block or word costs tens.
        {Format::DXT1, 64, 32, 4},
        {Format::ETC_RGB4, 64, 32, 4},
        {Format::PVRTC_RGB4, 64, 32, 10},
        {Format::PVRTC_RGB2, 32, 64, 10},
        {Format::ASTC_RGBA_8x8, 60, 36, 5},
        {Format::RGBA32, 5, 3, 0},
        {Format::DXT1, 10, 6, 5},  // partial blocks at the right and bottom
    };
    Encoder encoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(FormatName(c.format)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<std::uint8_t> rgba = Picture(c.width, c.height);
        std::vector<std::uint8_t> blocks;
        const Result encoded = encoder.Encode(c.format, c.width, c.height, rgba, &blocks);
        ASSERT_TRUE(encoded.Ok()) << encoded.message;
        EXPECT_EQ(blocks.size(), ByteSize(c.format, c.width, c.height));
        const std::vector<Rgba> back = DecodePixels(c.format, c.width, c.height, blocks);
        EXPECT_LE(MeanError(rgba, back), c.maxMeanError);
        for (const Rgba& p : back) ASSERT_EQ(p.a, 255);  // opaque in, opaque out
    }
}

TEST(TextureEncoderTest, PvrtcKeepsEachWordsColoursInPlace) {
    // Four flat quadrants in a 16 x 8 image: at the centre of every word the decoded
    // colour is its quadrant's, so the words sit in the order the decoder reads.
    const Rgba quadrant[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const Rgba c = quadrant[(y / 4) * 2 + x / 8];
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    Encoder encoder;
    std::vector<std::uint8_t> blocks;
    ASSERT_TRUE(encoder.Encode(Format::PVRTC_RGB4, 16, 8, rgba, &blocks).Ok());
    const std::vector<Rgba> back = DecodePixels(Format::PVRTC_RGB4, 16, 8, blocks);
    for (int wy = 0; wy < 2; ++wy)
        for (int wx = 0; wx < 4; ++wx) {
            const Rgba want = quadrant[wy * 2 + wx / 2];
            const Rgba got = back[static_cast<std::size_t>((wy * 4 + 2) * 16 + wx * 4 + 2)];
            EXPECT_NEAR(got.r, want.r, 12) << wx << "," << wy;
            EXPECT_NEAR(got.g, want.g, 12) << wx << "," << wy;
            EXPECT_NEAR(got.b, want.b, 12) << wx << "," << wy;
        }
}

TEST(TextureEncoderTest, RefusesSizesItCannotEncodeWithTheirCode) {
    const struct {
        const char* name;
        Format format;
        int width, height;
        std::size_t rgbaBytes;
        Error error;
    } cases[] = {
        {"PVRTC side not a power of two", Format::PVRTC_RGB4, 12, 16, 12 * 16 * 4, Error::NotPowerOfTwo},
        {"PVRTC 2 bpp narrower than a word", Format::PVRTC_RGB2, 4, 4, 4 * 4 * 4, Error::TooSmall},
        {"pixels missing", Format::ETC_RGB4, 8, 8, 8 * 8 * 4 - 1, Error::InputSize},
        {"negative side", Format::DXT1, -8, 8, 0, Error::BadSize},
        {"side too large", Format::ASTC_RGBA_8x8, kMaxSide + 1, 1, 0, Error::BadSize},
    };
    Encoder encoder;
    for (const auto& c : cases) {
        std::vector<std::uint8_t> rgba(c.rgbaBytes, 128), out;
        const Result result = encoder.Encode(c.format, c.width, c.height, rgba, &out);
        EXPECT_EQ(result.error, c.error) << c.name << ": " << result.message;
        EXPECT_FALSE(result.message.empty()) << c.name;
    }
}

}  // namespace
}  // namespace texture::test
