// The real-time block encoders: quality against the field libraries' encoders on a
// photograph-like picture, blocks the project's decoders read back, exact colours where
// the formats can hold them, and the size checks.
#include "platform/texture/fast_block_encoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/texture/texture_decoder.h"
#include "platform/texture/texture_encoder.h"
#include "platform/texture/texture_format.h"
#include "tests/platform/texture/test_picture.h"

namespace texture {
namespace {

using EncodeFn = Result (*)(int, int, std::span<const std::uint8_t>, std::span<std::uint8_t>);

struct FastCase {
    Format format;
    EncodeFn encode;
    // How far below the reference encoder's PSNR the fast one may fall, in dB.
    double margin;
};

const FastCase kFastCases[] = {
    {Format::DXT1, EncodeDxt1Fast, 1.0},
    {Format::ETC_RGB4, EncodeEtc1Fast, 2.0},
};

std::vector<std::uint8_t> Encoded(const FastCase& c, int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out(*ByteSize(c.format, width, height), 0xCD);
    const Result result = c.encode(width, height, rgba, out);
    EXPECT_TRUE(result.Ok()) << result.message;
    return out;
}

std::vector<std::uint8_t> Decoded(Format format, int width, int height, const std::vector<std::uint8_t>& blocks) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    const Result result = Decode(format, width, height, blocks, rgba);
    EXPECT_TRUE(result.Ok()) << result.message;
    return rgba;
}

TEST(FastBlockEncoder, PsnrWithinMarginOfTheReferenceEncoders) {
    for (const FastCase& c : kFastCases)
        for (int side : {64, 256}) {
            SCOPED_TRACE(std::string(FormatName(c.format)) + " side " + std::to_string(side));
            const std::vector<std::uint8_t> picture = test::MakePhotoPicture(side);
            const std::vector<std::uint8_t> fast = Decoded(c.format, side, side, Encoded(c, side, side, picture));
            std::vector<std::uint8_t> reference;
            Encoder encoder;
            const Result result = encoder.Encode(c.format, side, side, picture, &reference);
            ASSERT_TRUE(result.Ok()) << result.message;
            const double fastPsnr = test::RgbPsnr(picture, fast.data());
            const double referencePsnr = test::RgbPsnr(picture, Decoded(c.format, side, side, reference).data());
            EXPECT_GE(fastPsnr, referencePsnr - c.margin) << "reference " << referencePsnr;
            // A floor of its own, so that a weak reference cannot carry a broken encoder.
            if (side == 256) {
                EXPECT_GE(fastPsnr, 30.0);
            }
            // An RGB format's blocks decode opaque: DXT1 never uses its transparent colour.
            for (std::size_t i = 3; i < fast.size(); i += 4) ASSERT_EQ(fast[i], 255) << "pixel " << i / 4;
        }
}

TEST(FastBlockEncoder, HoldsColoursTheFormatCanShow) {
    // Blocks made of one or two colours that both formats hold closely: each decoded
    // channel within the format's quantisation (DXT1 565 with its 1/3 steps, ETC1's
    // 4-bit bases and modifiers).
    struct Pattern {
        const char* name;
        std::uint8_t a[3];
        std::uint8_t b[3];
        int maxError;  // per channel
    };
    const Pattern patterns[] = {
        {"black", {0, 0, 0}, {0, 0, 0}, 0},
        {"white", {255, 255, 255}, {255, 255, 255}, 0},
        {"mid grey", {128, 128, 128}, {128, 128, 128}, 8},
        {"saturated red", {255, 0, 0}, {255, 0, 0}, 8},
        {"blue halves", {20, 40, 200}, {20, 40, 200}, 8},
        {"black and white", {0, 0, 0}, {255, 255, 255}, 48},
        {"grey steps", {100, 100, 100}, {140, 140, 140}, 16},
    };
    for (const FastCase& c : kFastCases)
        for (const Pattern& p : patterns) {
            SCOPED_TRACE(std::string(FormatName(c.format)) + " " + p.name);
            std::vector<std::uint8_t> rgba(8 * 8 * 4);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const std::uint8_t* colour = x < 4 ? p.a : p.b;  // left and right blocks
                    std::uint8_t* px = &rgba[std::size_t(y * 8 + x) * 4];
                    px[0] = colour[0], px[1] = colour[1], px[2] = colour[2], px[3] = 255;
                }
            // The two-colour patterns put both colours in one block too.
            if (p.a[0] != p.b[0])
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) {
                        std::uint8_t* px = &rgba[std::size_t(y * 8 + x) * 4];
                        const std::uint8_t* colour = (x + y) % 2 ? p.a : p.b;
                        px[0] = colour[0], px[1] = colour[1], px[2] = colour[2];
                    }
            const std::vector<std::uint8_t> out = Decoded(c.format, 8, 8, Encoded(c, 8, 8, rgba));
            int worst = 0;
            for (std::size_t i = 0; i < out.size(); ++i)
                if (i % 4 != 3) worst = std::max(worst, std::abs(int(out[i]) - int(rgba[i])));
            EXPECT_LE(worst, p.maxError);
        }
}

TEST(FastBlockEncoder, EdgeBlocksOfOddSidesRepeatTheLastRowAndColumn) {
    // 10 x 7: the last blocks are 2 columns and 3 rows wide. Every pixel that exists must
    // decode close to the picture; the padding must not drag the edge colours.
    const int width = 10, height = 7;
    const std::vector<std::uint8_t> big = test::MakePhotoPicture(64);
    std::vector<std::uint8_t> rgba(std::size_t(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k) rgba[std::size_t((y * width + x) * 4 + k)] = big[std::size_t((y * 64 + x) * 4 + k)];
    for (const FastCase& c : kFastCases) {
        SCOPED_TRACE(FormatName(c.format));
        const std::vector<std::uint8_t> out = Decoded(c.format, width, height, Encoded(c, width, height, rgba));
        EXPECT_GE(test::RgbPsnr(rgba, out.data()), 28.0);
    }
}

TEST(FastBlockEncoder, RefusesWrongSizes) {
    struct SizeCase {
        int width, height;
        std::size_t inputBytes, outputBytes;
        Error expected;
    };
    const SizeCase cases[] = {
        {8, 8, 8 * 8 * 4, 32, Error::None},
        {-4, 4, 0, 0, Error::BadSize},
        {kMaxSide + 4, 4, 0, 0, Error::BadSize},
        {8, 8, 8 * 8 * 4 - 1, 32, Error::InputSize},
        {8, 8, 8 * 8 * 4, 31, Error::OutputSize},
        {8, 8, 8 * 8 * 4, 33, Error::OutputSize},
        {0, 0, 0, 0, Error::None},
    };
    for (const FastCase& c : kFastCases)
        for (const SizeCase& s : cases) {
            SCOPED_TRACE(std::string(FormatName(c.format)) + " " + std::to_string(s.width) + "x" +
                         std::to_string(s.height));
            std::vector<std::uint8_t> in(s.inputBytes, 128), out(s.outputBytes);
            const Result result = c.encode(s.width, s.height, in, out);
            EXPECT_EQ(result.error, s.expected) << result.message;
            if (s.expected != Error::None) {
                EXPECT_FALSE(result.message.empty());
            }
        }
}

}  // namespace
}  // namespace texture
