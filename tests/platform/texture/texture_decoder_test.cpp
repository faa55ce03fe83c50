// Read-back of hand-built DXT1, ETC1 and ASTC 8x8 blocks; the expected pixels follow the
// formats' definitions, worked out here without the decoding libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/texture/testing/texture_test_support.h"
#include "platform/texture/texture_decoder.h"

namespace texture::test {
namespace {

// DXT1 index word: pixel (x, y) of the block takes bits 2(4y + x) and up.
std::uint32_t Dxt1Indices(const std::array<int, 16>& index) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint32_t>(index[static_cast<std::size_t>(i)]) << (2 * i);
    return bits;
}

TEST(TextureDecoderTest, Dxt1FourAndThreeColourBlocks) {
    // Index (x + y) % 4 in both blocks of an 8 x 4 texture.
    std::array<int, 16> index{};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) index[static_cast<std::size_t>(y * 4 + x)] = (x + y) % 4;
    std::vector<std::uint8_t> data;
    // Block 0: c0 = red 0xF800 > c1 = green 0x07E0, four colours: c0, c1, (2c0 + c1)/3, (c0 + 2c1)/3.
    PutLe16(data, 0xF800);
    PutLe16(data, 0x07E0);
    PutLe32(data, Dxt1Indices(index));
    // Block 1: c0 = 0 <= c1 = (16, 32, 8) in 565, which expands to (132, 130, 66): three colours
    // c0, c1, (c0 + c1)/2 and transparent black.
    PutLe16(data, 0x0000);
    PutLe16(data, 0x8408);
    PutLe32(data, Dxt1Indices(index));

    const Rgba four[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {170, 85, 0, 255}, {85, 170, 0, 255}};
    const Rgba three[4] = {{0, 0, 0, 255}, {132, 130, 66, 255}, {66, 65, 33, 255}, {0, 0, 0, 0}};

    const std::vector<Rgba> decoded = DecodePixels(Format::DXT1, 8, 4, data);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int i = (x % 4 + y) % 4;
            const Rgba expected = x < 4 ? four[i] : three[i];
            EXPECT_EQ(decoded[static_cast<std::size_t>(y * 8 + x)], expected) << x << "," << y;
        }
    }
}

// ETC1, from its definition: 64-bit big-endian blocks; pixel (x, y) has index bit i = 4x + y,
// most significant bit at 16 + i; index 0, 1, 2, 3 picks +small, +large, -small, -large of
// the subblock's modifier table.
constexpr int kEtcModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

struct EtcBlock {
    std::uint32_t high;
    Rgba base1, base2;  // the subblocks' base colours, 8-bit
    int table1, table2;
    bool flip;
};

int ClampByte(int v) { return std::clamp(v, 0, 255); }

TEST(TextureDecoderTest, Etc1IndividualAndDifferentialBlocks) {
    const EtcBlock blocks[2] = {
        // Individual mode, flip (subblocks are the top and bottom halves): 4-bit bases
        // (8, 4, 2) and (1, 12, 7), tables 0 and 7; the large table pushes channels past
        // both ends, which clamp.
        {0x814C271Du, {0x88, 0x44, 0x22, 255}, {0x11, 0xCC, 0x77, 255}, 0, 7, true},
        // Differential mode, no flip (left and right halves): 5-bit base (28, 4, 3) and
        // deltas (-4, +2, 0), so (231, 33, 24) and (198, 49, 24); tables 2 and 5.
        {0xE4221856u, {231, 33, 24, 255}, {198, 49, 24, 255}, 2, 5, false},
    };
    auto indexOf = [](int block, int x, int y) { return (x + 2 * y + block) % 4; };

    std::vector<std::uint8_t> data;
    for (int b = 0; b < 2; ++b) {
        std::uint32_t low = 0;
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 4; ++y) {
                const int i = 4 * x + y;
                const auto idx = static_cast<std::uint32_t>(indexOf(b, x, y));
                low |= ((idx >> 1) << (16 + i)) | ((idx & 1u) << i);
            }
        }
        PutBe32(data, blocks[b].high);
        PutBe32(data, low);
    }

    const std::vector<Rgba> pixels = DecodePixels(Format::ETC_RGB4, 8, 4, data);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 8 + x)]; };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int b = x / 4, bx = x % 4;
            const EtcBlock& block = blocks[b];
            const bool second = block.flip ? y >= 2 : bx >= 2;
            const Rgba base = second ? block.base2 : block.base1;
            const int* mods = kEtcModifiers[second ? block.table2 : block.table1];
            const int idx = indexOf(b, bx, y);
            const int modifier = (idx & 1) ? mods[1] : mods[0];
            const int signedModifier = (idx & 2) ? -modifier : modifier;
            const Rgba expected{static_cast<std::uint8_t>(ClampByte(base.r + signedModifier)),
                                   static_cast<std::uint8_t>(ClampByte(base.g + signedModifier)),
                                   static_cast<std::uint8_t>(ClampByte(base.b + signedModifier)), 255};
            EXPECT_EQ(at(x, y), expected) << x << "," << y;
        }
    }
    // Spot checks of the clamped corner cases, written out: (1, 0) has index 1 (+8) in the
    // first block; (1, 3) in the bottom half has index 3, -183 on (17, 204, 119).
    EXPECT_EQ(at(1, 0), (Rgba{144, 76, 42, 255}));
    EXPECT_EQ(at(1, 3), (Rgba{0, 21, 0, 255}));
}

// ASTC: bit n of the 128-bit block is bit n % 8 of byte n / 8.
struct AstcBits {
    std::array<std::uint8_t, 16> bytes{};
    void Put(int at, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if ((value >> i) & 1u) bytes[static_cast<std::size_t>((at + i) / 8)] |= std::uint8_t(1u << ((at + i) % 8));
        }
    }
};

TEST(TextureDecoderTest, Astc8x8ConstantAndTwoEndpointBlocks) {
    std::vector<std::uint8_t> data;
    // Block 0, void extent: bits 0..8 = 111111100, bit 9 = 0 (LDR, UNORM16 colours), bits
    // 10..11 = 11, extent coordinates all ones (none), then R, G, B, A as 16-bit values.
    // v * 257 is the 16-bit form of the 8-bit value v.
    AstcBits constant;
    constant.Put(0, 0xDFC, 12);
    constant.Put(12, 0xFFFFFFFFu, 32);
    constant.Put(44, 0xFFFFFu, 20);
    constant.Put(64, 255 * 257, 16);
    constant.Put(80, 128 * 257, 16);
    constant.Put(96, 0, 16);
    constant.Put(112, 64 * 257, 16);
    data.insert(data.end(), constant.bytes.begin(), constant.bytes.end());

    // Block 1: block mode 0x544 (bits 8..7 = 10, A = B = 2: an 8 x 8 weight grid, one weight
    // per texel; R = 010, H = 0: weights 0..1, one bit each), one partition, endpoint mode 4
    // (luminance + alpha, direct). 64 weight bits leave 128 - 17 - 64 = 47 bits for the
    // four endpoint values, so they are plain 8-bit values: L0, L1, A0, A1. Weights are
    // stored from bit 127 down, texel (x, y) at 127 - (8y + x); weight 1 unquantises to
    // 64, so each texel is exactly endpoint 0 (weight 0) or endpoint 1.
    AstcBits twoEndpoints;
    twoEndpoints.Put(0, 0x544, 11);
    twoEndpoints.Put(13, 4, 4);
    const int l0 = 0x20, l1 = 0xE0, a0 = 0xFF, a1 = 0x80;
    twoEndpoints.Put(17, l0, 8);
    twoEndpoints.Put(25, l1, 8);
    twoEndpoints.Put(33, a0, 8);
    twoEndpoints.Put(41, a1, 8);
    auto weightOf = [](int x, int y) { return x > y ? 1 : 0; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) twoEndpoints.Put(127 - (8 * y + x), static_cast<std::uint32_t>(weightOf(x, y)), 1);
    data.insert(data.end(), twoEndpoints.bytes.begin(), twoEndpoints.bytes.end());

    const std::vector<Rgba> pixels = DecodePixels(Format::ASTC_RGBA_8x8, 16, 8, data);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 16 + x)]; };
    const Rgba e0{l0, l0, l0, a0}, e1{l1, l1, l1, a1};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Rgba expected = x < 8 ? Rgba{255, 128, 0, 64} : (weightOf(x - 8, y) ? e1 : e0);
            EXPECT_EQ(at(x, y), expected) << x << "," << y;
        }
    }
}

TEST(TextureDecoderTest, AstcPartialBlocksAreCropped) {
    // A 10 x 3 texture takes 2 x 1 blocks; both constant here, the texture shows their
    // top-left parts.
    std::vector<std::uint8_t> data;
    for (int b = 0; b < 2; ++b) {
        AstcBits block;
        block.Put(0, 0xDFC, 12);
        block.Put(12, 0xFFFFFFFFu, 32);
        block.Put(44, 0xFFFFFu, 20);
        block.Put(64, (b == 0 ? 10 : 200) * 257, 16);
        block.Put(112, 0xFFFF, 16);
        data.insert(data.end(), block.bytes.begin(), block.bytes.end());
    }
    const std::vector<Rgba> pixels = DecodePixels(Format::ASTC_RGBA_8x8, 10, 3, data);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 10 + x)]; };
    EXPECT_EQ(at(7, 2), (Rgba{10, 0, 0, 255}));
    EXPECT_EQ(at(8, 0), (Rgba{200, 0, 0, 255}));
    EXPECT_EQ(at(9, 2), (Rgba{200, 0, 0, 255}));
}

TEST(TextureDecoderTest, DecodeRefusesMismatchedBuffersWithTheirCode) {
    std::vector<std::uint8_t> data(8), pvrtc(24);
    std::vector<Rgba> out(16), wide(12 * 4);
    const struct {
        const char* name;
        Format format;
        int width, height;
        std::span<const std::uint8_t> in;
        std::span<std::uint8_t> out;
        Error error;
        const char* says;
    } cases[] = {
        {"short input", Format::DXT1, 4, 4, std::span(data).first(7), Bytes(out), Error::InputSize,
         "DXT1 4x4 takes 8 bytes, got 7"},
        {"short output", Format::DXT1, 4, 4, data, Bytes(out).first(63), Error::OutputSize, "the output holds 63"},
        {"negative side", Format::ETC_RGB4, -4, 4, data, Bytes(out), Error::BadSize, "ETC_RGB4 -4x4"},
        {"PVRTC side", Format::PVRTC_RGB4, 12, 4, pvrtc, Bytes(wide), Error::NotPowerOfTwo, "powers of two, got 12x4"},
    };
    for (const auto& c : cases) {
        const Result result = Decode(c.format, c.width, c.height, c.in, c.out);
        EXPECT_EQ(result.error, c.error) << c.name << ": " << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << c.name << ": " << result.message;
    }
    EXPECT_STREQ(ErrorText(Error::InputSize), "input size");
    // An empty image decodes to nothing.
    EXPECT_TRUE(Decode(Format::ASTC_RGBA_8x8, 0, 0, {}, {}).Ok());
}

}  // namespace
}  // namespace texture::test
