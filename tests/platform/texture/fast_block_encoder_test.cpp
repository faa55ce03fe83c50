// The real-time block encoders: quality against the field libraries' encoders on a
// photograph-like picture, blocks the project's decoders read back, exact colours where
// the formats can hold them, the size checks; and the same blocks from YUV 4:2:0 planes.
#include "platform/texture/fast_block_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/texture/testing/test_picture.h"
#include "platform/texture/texture_decoder.h"
#include "platform/texture/texture_encoder.h"
#include "platform/texture/texture_format.h"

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
            for (int k = 0; k < 4; ++k)
                rgba[std::size_t((y * width + x) * 4 + k)] = big[std::size_t((y * 64 + x) * 4 + k)];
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

// ---- from YUV 4:2:0 planes ----

using YuvEncodeFn = Result (*)(int, int, const Yuv420Planes&, std::span<std::uint8_t>);

struct YuvCase {
    Format format;
    YuvEncodeFn fromPlanes;
    EncodeFn fromRgba;
};

const YuvCase kYuvCases[] = {
    {Format::DXT1, EncodeDxt1FastFromYuv420, EncodeDxt1Fast},
    {Format::ETC_RGB4, EncodeEtc1FastFromYuv420, EncodeEtc1Fast},
};

// Planes of width x height with rows `pad` bytes longer than their samples (a decoder's
// alignment), and the RGBA picture they stand for, pixel by pixel through Yuv709ToRgb.
struct YuvPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> y, u, v, rgba;
    int yStride = 0, cStride = 0;

    Yuv420Planes Planes() const { return {y, u, v, yStride, cStride, cStride}; }
};

YuvPicture MakeYuv(int width, int height, int pad, auto&& sample) {
    YuvPicture p;
    p.width = width, p.height = height;
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    p.yStride = width + pad, p.cStride = cw + pad;
    p.y.assign(std::size_t(p.yStride) * std::size_t(height), 0xEE);  // padding a decoder might leave
    p.u.assign(std::size_t(p.cStride) * std::size_t(ch), 0x11);
    p.v.assign(std::size_t(p.cStride) * std::size_t(ch), 0x99);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int yuv[3];
            sample(x, y, yuv);
            p.y[std::size_t(y * p.yStride + x)] = std::uint8_t(yuv[0]);
            if (x % 2 == 0 && y % 2 == 0) {
                p.u[std::size_t(y / 2 * p.cStride + x / 2)] = std::uint8_t(yuv[1]);
                p.v[std::size_t(y / 2 * p.cStride + x / 2)] = std::uint8_t(yuv[2]);
            }
        }
    p.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb8 c = Yuv709ToRgb(p.y[std::size_t(y * p.yStride + x)], p.u[std::size_t(y / 2 * p.cStride + x / 2)],
                                       p.v[std::size_t(y / 2 * p.cStride + x / 2)]);
            std::uint8_t* px = &p.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = 255;
        }
    return p;
}

// The photograph-like picture in full-range BT.709 YUV (its chroma the top left pixel's).
YuvPicture PhotoYuv(int width, int height, int pad) {
    const int side = std::max(width, height);
    const std::vector<std::uint8_t> photo = test::MakePhotoPicture(side);
    return MakeYuv(width, height, pad, [&](int x, int y, int* yuv) {
        const std::uint8_t* p = &photo[(std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4];
        const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        yuv[0] = int(luma + 0.5);
        yuv[1] = std::clamp(int((p[2] - luma) / 1.8556 + 128.5), 0, 255);
        yuv[2] = std::clamp(int((p[0] - luma) / 1.5748 + 128.5), 0, 255);
    });
}

std::vector<std::uint8_t> FromPlanes(const YuvCase& c, const YuvPicture& p) {
    std::vector<std::uint8_t> out(*ByteSize(c.format, p.width, p.height), 0xCD);
    const Result result = c.fromPlanes(p.width, p.height, p.Planes(), out);
    EXPECT_TRUE(result.Ok()) << result.message;
    return out;
}

std::vector<std::uint8_t> FromRgba(const YuvCase& c, const YuvPicture& p) {
    std::vector<std::uint8_t> out(*ByteSize(c.format, p.width, p.height), 0xCD);
    const Result result = c.fromRgba(p.width, p.height, p.rgba, out);
    EXPECT_TRUE(result.Ok()) << result.message;
    return out;
}

TEST(FastBlockEncoderYuv, ConvertsFullRangeBt709) {
    // Within a level of the exact conversion everywhere (16-bit fixed point, clamped), and
    // exact where chroma is neutral.
    int worst = 0;
    for (int y = 0; y < 256; y += 5)
        for (int u = 0; u < 256; u += 3)
            for (int v = 0; v < 256; v += 3) {
                const Rgb8 c = Yuv709ToRgb(y, u, v);
                const double exact[3] = {y + 1.5748 * (v - 128), y - 0.187324 * (u - 128) - 0.468124 * (v - 128),
                                         y + 1.8556 * (u - 128)};
                const int got[3] = {c.r, c.g, c.b};
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(got[k] - int(std::lround(std::clamp(exact[k], 0.0, 255.0)))));
            }
    EXPECT_LE(worst, 1);
    for (int y : {0, 1, 77, 128, 254, 255}) {
        const Rgb8 c = Yuv709ToRgb(y, 128, 128);
        EXPECT_EQ(int(c.r), y);
        EXPECT_EQ(int(c.g), y);
        EXPECT_EQ(int(c.b), y);
    }
}

TEST(FastBlockEncoderYuv, GivesTheBlocksOfTheRgbaEncodersOnThePlanesPicture) {
    // Odd sides (edge blocks repeat the last row and column, the last chroma sample covers
    // one pixel), rows padded as a decoder pads them, and a row of blocks that does not
    // fill the last group of lanes.
    struct Size {
        int width, height, pad;
    };
    for (const Size s : {Size{1, 1, 0}, Size{5, 3, 3}, Size{10, 7, 0}, Size{13, 6, 16}, Size{37, 21, 5},
                         Size{64, 64, 32}, Size{128, 36, 0}})
        for (const YuvCase& c : kYuvCases) {
            SCOPED_TRACE(std::string(FormatName(c.format)) + " " + std::to_string(s.width) + "x" +
                         std::to_string(s.height) + " pad " + std::to_string(s.pad));
            const YuvPicture p = PhotoYuv(s.width, s.height, s.pad);
            EXPECT_EQ(FromPlanes(c, p), FromRgba(c, p));
        }
}

TEST(FastBlockEncoderYuv, FlatColoursAreExactlyTheRgbaEncodersBlocks) {
    // Flat pictures of colours across the range, saturated ones (a channel clamps in the
    // conversion) among them; each decodes within the format's quantisation of its colour.
    const int colours[][3] = {{0, 128, 128},  {255, 128, 128}, {128, 128, 128}, {81, 90, 240}, {145, 54, 34},
                              {41, 240, 110}, {235, 0, 148},   {16, 255, 255},  {200, 10, 10}, {60, 200, 60}};
    for (const auto& colour : colours)
        for (const YuvCase& c : kYuvCases) {
            SCOPED_TRACE(std::string(FormatName(c.format)) + " yuv " + std::to_string(colour[0]) + "," +
                         std::to_string(colour[1]) + "," + std::to_string(colour[2]));
            const YuvPicture p = MakeYuv(12, 8, 4, [&](int, int, int* yuv) {
                for (int k = 0; k < 3; ++k) yuv[k] = colour[k];
            });
            const std::vector<std::uint8_t> blocks = FromPlanes(c, p);
            EXPECT_EQ(blocks, FromRgba(c, p));
            const std::vector<std::uint8_t> shown = Decoded(c.format, 12, 8, blocks);
            int worst = 0;
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (i % 4 != 3) worst = std::max(worst, std::abs(int(shown[i]) - int(p.rgba[i])));
            EXPECT_LE(worst, 8);
        }
}

TEST(FastBlockEncoderYuv, RefusesPlanesThatDoNotHoldThePicture) {
    const YuvPicture good = PhotoYuv(10, 6, 2);
    struct PlanesCase {
        const char* name;
        int width, height;
        Yuv420Planes planes;
        std::size_t outputBytes;
        Error expected;
    };
    Yuv420Planes shortLuma = good.Planes(), shortV = good.Planes(), narrowStride = good.Planes(),
                 negativeStride = good.Planes();
    shortLuma.y = shortLuma.y.first(shortLuma.y.size() - 2);  // the last row's padding is not needed
    shortV.v = shortV.v.first(std::size_t(good.cStride) * 2 + 4);
    narrowStride.uStride = 4;
    negativeStride.yStride = -12;
    const PlanesCase cases[] = {
        {"good", 10, 6, good.Planes(), 48, Error::None},
        {"luma without its last row's padding", 10, 6, shortLuma, 48, Error::None},
        {"v plane short", 10, 6, shortV, 48, Error::InputSize},
        {"u stride below its row", 10, 6, narrowStride, 48, Error::InputSize},
        {"negative stride", 10, 6, negativeStride, 48, Error::InputSize},
        {"output short", 10, 6, good.Planes(), 47, Error::OutputSize},
        {"negative side", -4, 6, good.Planes(), 0, Error::BadSize},
        {"side above the maximum", kMaxSide + 4, 4, good.Planes(), 0, Error::BadSize},
        {"empty picture, no planes", 0, 0, Yuv420Planes{}, 0, Error::None},
    };
    for (const YuvCase& c : kYuvCases)
        for (const PlanesCase& k : cases) {
            SCOPED_TRACE(std::string(FormatName(c.format)) + " " + k.name);
            std::vector<std::uint8_t> out(k.outputBytes);
            const Result result = c.fromPlanes(k.width, k.height, k.planes, out);
            EXPECT_EQ(result.error, k.expected) << result.message;
            if (k.expected != Error::None) {
                EXPECT_FALSE(result.message.empty());
            }
        }
}

}  // namespace
}  // namespace texture
