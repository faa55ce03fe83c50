// The planar 4:2:0 format on the CPU: its byte sizes, the chroma interpolated between the
// samples' centres as a GPU samples the half-size planes, a picture's round trip through
// the planes, and the size checks; texture::Decode and Encoder take the format too.
#include "platform/texture/yuv420_planes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/texture/fast_block_encoder.h"
#include "platform/texture/testing/test_picture.h"
#include "platform/texture/texture_decoder.h"
#include "platform/texture/texture_encoder.h"
#include "platform/texture/texture_format.h"

namespace texture {
namespace {

TEST(Yuv420Planes, ByteSizesAreWholePlanes) {
    struct Case {
        int w, h;
        std::size_t bytes;
    };
    for (const Case& c : {Case{1024, 1024, 1024 * 1024 * 3 / 2}, Case{4, 2, 8 + 2 * 2}, Case{5, 3, 15 + 2 * 3 * 2},
                          Case{1, 1, 3}, Case{0, 7, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(ByteSize(Format::YUV420, c.w, c.h), c.bytes);
    }
    EXPECT_FALSE(ByteSize(Format::YUV420, -2, 2));
    EXPECT_FALSE(FormatHasAlpha(Format::YUV420));
    EXPECT_STREQ(FormatName(Format::YUV420), "YUV420");
}

// A 4 x 4 picture of grey luma whose chroma samples differ: each pixel's chroma is the mix
// of the nearest sample (9/16), its neighbours across (3/16 each) and the diagonal (1/16).
TEST(Yuv420Planes, ChromaIsInterpolatedBetweenTheSamplesCentres) {
    const int w = 4, h = 4;
    std::vector<std::uint8_t> planes(16 + 4 + 4, 128);
    std::uint8_t* u = planes.data() + 16;
    std::uint8_t* v = u + 4;
    u[0] = 200;  // top left sample
    v[3] = 40;   // bottom right sample
    std::vector<std::uint8_t> rgba(w * h * 4);
    ASSERT_TRUE(DecodeYuv420(w, h, planes, rgba).Ok());
    struct Pixel {
        int x, y, u, v;
    };
    const Pixel expected[] = {
        {0, 0, 200, 128},                                 // clamped at the corner: all four taps on sample 0
        {1, 1, (9 * 200 + 7 * 128 + 8) / 16, (40 + 15 * 128 + 8) / 16},  // nearest to sample 0
        {2, 1, (3 * 200 + 13 * 128 + 8) / 16, (3 * 40 + 13 * 128 + 8) / 16},  // across both
        {3, 3, 128, 40},                                  // clamped at the far corner
        {2, 2, (1 * 200 + 15 * 128 + 8) / 16, (9 * 40 + 7 * 128 + 8) / 16},   // diagonal of sample 0
    };
    for (const Pixel& p : expected) {
        SCOPED_TRACE("pixel " + std::to_string(p.x) + "," + std::to_string(p.y));
        const Rgb8 want = Yuv709ToRgb(128, p.u, p.v);
        const std::uint8_t* got = rgba.data() + (p.y * w + p.x) * 4;
        EXPECT_EQ(int(got[0]), int(want.r));
        EXPECT_EQ(int(got[1]), int(want.g));
        EXPECT_EQ(int(got[2]), int(want.b));
        EXPECT_EQ(int(got[3]), 255);
    }
}

TEST(Yuv420Planes, APictureComesBackThroughItsPlanes) {
    for (const int side : {64, 33}) {
        SCOPED_TRACE("side " + std::to_string(side));
        const std::vector<std::uint8_t> picture = test::MakePhotoPicture(side);
        std::vector<std::uint8_t> planes;
        Encoder encoder;
        ASSERT_TRUE(encoder.Encode(Format::YUV420, side, side, picture, &planes).Ok());
        ASSERT_EQ(planes.size(), *ByteSize(Format::YUV420, side, side));
        std::vector<std::uint8_t> back(picture.size());
        ASSERT_TRUE(Decode(Format::YUV420, side, side, planes, back).Ok());
        // The same planes with each chroma sample repeated over its pixels: the
        // interpolation between the samples' centres comes closer to the picture.
        std::vector<std::uint8_t> repeated(picture.size());
        const int cw = (side + 1) / 2, ch = (side + 1) / 2;
        const std::uint8_t* u = planes.data() + side * side;
        const std::uint8_t* v = u + cw * ch;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const Rgb8 c = Yuv709ToRgb(planes[y * side + x], u[(y / 2) * cw + x / 2], v[(y / 2) * cw + x / 2]);
                std::uint8_t* out = repeated.data() + (y * side + x) * 4;
                out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = 255;
            }
        const double interpolated = test::RgbPsnr(picture, back.data());
        EXPECT_GT(interpolated, test::RgbPsnr(picture, repeated.data()));
        EXPECT_GT(interpolated, 25.0);
    }
    // Greys and flat colours come back within rounding.
    for (const std::uint8_t grey : {0, 37, 128, 255}) {
        std::vector<std::uint8_t> flat(6 * 6 * 4, grey), planes(*ByteSize(Format::YUV420, 6, 6)), back(flat.size());
        ASSERT_TRUE(EncodeYuv420(6, 6, flat, planes).Ok());
        ASSERT_TRUE(DecodeYuv420(6, 6, planes, back).Ok());
        for (std::size_t i = 0; i < back.size(); ++i)
            ASSERT_NEAR(int(back[i]), i % 4 == 3 ? 255 : int(grey), 1) << "grey " << int(grey) << " byte " << i;
    }
}

TEST(Yuv420Planes, WrongSizesAreRefused) {
    std::vector<std::uint8_t> planes(24), rgba(64);
    EXPECT_TRUE(DecodeYuv420(4, 4, planes, rgba).Ok());
    EXPECT_EQ(DecodeYuv420(4, 4, std::span(planes).first(23), rgba).error, Error::InputSize);
    EXPECT_EQ(DecodeYuv420(4, 4, planes, std::span(rgba).first(60)).error, Error::OutputSize);
    EXPECT_EQ(DecodeYuv420(-4, 4, planes, rgba).error, Error::BadSize);
    EXPECT_EQ(EncodeYuv420(4, 4, rgba, std::span(planes).first(23)).error, Error::OutputSize);
    EXPECT_EQ(EncodeYuv420(4, 4, std::span(rgba).first(60), planes).error, Error::InputSize);
}

}  // namespace
}  // namespace texture
