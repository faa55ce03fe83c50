// The integer DXT1 and ETC1 decoders give the field libraries' pixels: on any bytes (every
// mode of both formats turns up in random blocks), on the real-time encoders' blocks of a
// photograph-like picture, at sides that cut the edge blocks; and they refuse wrong sizes.
#include "platform/texture/fast_block_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/texture/fast_block_encoder.h"
#include "platform/texture/testing/test_picture.h"
#include "platform/texture/texture_decoder.h"
#include "platform/texture/texture_format.h"

namespace texture {
namespace {

using DecodeFn = Result (*)(int, int, std::span<const std::uint8_t>, std::span<std::uint8_t>);
using EncodeFn = Result (*)(int, int, std::span<const std::uint8_t>, std::span<std::uint8_t>);

struct Case {
    Format format;
    DecodeFn decode;
    EncodeFn encode;
};
const Case kCases[] = {{Format::DXT1, DecodeDxt1Fast, EncodeDxt1Fast}, {Format::ETC_RGB4, DecodeEtc1Fast, EncodeEtc1Fast}};

void ExpectSameAsLibrary(const Case& c, int width, int height, const std::vector<std::uint8_t>& blocks) {
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    std::vector<std::uint8_t> ours(bytes, 0xCD), library(bytes, 0x5A);
    const Result a = c.decode(width, height, blocks, ours);
    ASSERT_TRUE(a.Ok()) << a.message;
    const Result b = Decode(c.format, width, height, blocks, library);
    ASSERT_TRUE(b.Ok()) << b.message;
    for (std::size_t i = 0; i < bytes; ++i)
        ASSERT_EQ(int(ours[i]), int(library[i])) << "pixel " << i / 4 << " channel " << i % 4;
}

TEST(FastBlockDecoder, AnyBytesDecodeAsTheLibrariesDo) {
    std::mt19937 random(7);
    for (const Case& c : kCases)
        for (const auto& [w, h] : {std::pair{64, 64}, std::pair{13, 6}, std::pair{1, 1}, std::pair{0, 4}}) {
            SCOPED_TRACE(std::string(FormatName(c.format)) + " " + std::to_string(w) + "x" + std::to_string(h));
            std::vector<std::uint8_t> blocks(*ByteSize(c.format, w, h));
            for (auto& b : blocks) b = std::uint8_t(random());
            ExpectSameAsLibrary(c, w, h, blocks);
        }
}

TEST(FastBlockDecoder, TheRealTimeEncodersBlocksDecodeAsTheLibrariesDo) {
    const int side = 128;
    const std::vector<std::uint8_t> picture = test::MakePhotoPicture(side);
    for (const Case& c : kCases) {
        SCOPED_TRACE(FormatName(c.format));
        std::vector<std::uint8_t> blocks(*ByteSize(c.format, side, side));
        ASSERT_TRUE(c.encode(side, side, picture, blocks).Ok());
        ExpectSameAsLibrary(c, side, side, blocks);
    }
}

TEST(FastBlockDecoder, WrongSizesAreRefused) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(FormatName(c.format));
        std::vector<std::uint8_t> blocks(8 * 4), rgba(8 * 8 * 4);
        EXPECT_EQ(c.decode(8, 8, blocks, rgba).error, Error::None);
        EXPECT_EQ(c.decode(8, 8, std::span(blocks).first(31), rgba).error, Error::InputSize);
        EXPECT_EQ(c.decode(8, 8, blocks, std::span(rgba).first(255)).error, Error::OutputSize);
        EXPECT_EQ(c.decode(-4, 8, blocks, rgba).error, Error::BadSize);
        EXPECT_EQ(c.decode(kMaxSide + 4, 4, blocks, rgba).error, Error::BadSize);
    }
}

}  // namespace
}  // namespace texture
