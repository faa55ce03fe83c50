// PVRTC1 read-back at 2 and 4 bpp on words whose pixels follow by hand from the format:
// uniform colours A and B (so the upscale gives them exactly), the modulation weights,
// punch-through, translucent colours, the Morton word order and wrap-around.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/texture/pvrtc_decoder.h"
#include "platform/texture/testing/texture_test_support.h"

namespace texture::test {
namespace {

// Colour fields of the word's upper 32 bits.
std::uint32_t OpaqueA(std::uint32_t r5, std::uint32_t g5, std::uint32_t b4) {
    return 0x8000u | (r5 << 10) | (g5 << 5) | (b4 << 1);
}
std::uint32_t TranslucentA(std::uint32_t a3, std::uint32_t r4, std::uint32_t g4, std::uint32_t b3) {
    return (a3 << 12) | (r4 << 8) | (g4 << 4) | (b3 << 1);
}
std::uint32_t OpaqueB(std::uint32_t r5, std::uint32_t g5, std::uint32_t b5) {
    return (0x8000u | (r5 << 10) | (g5 << 5) | b5) << 16;
}
std::uint32_t TranslucentB(std::uint32_t a3, std::uint32_t r4, std::uint32_t g4, std::uint32_t b4) {
    return ((a3 << 12) | (r4 << 8) | (g4 << 4) | b4) << 16;
}
constexpr std::uint32_t kModulationFlag = 1;

std::vector<std::uint8_t> Words(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& words) {
    std::vector<std::uint8_t> out;
    for (auto [modulation, colour] : words) {
        PutLe32(out, modulation);
        PutLe32(out, colour);
    }
    return out;
}

// 4 bpp modulation word: pixel (x, y) of the word holds a 2-bit value at bit 2(4y + x).
std::uint32_t Modulation4(int (*value)(int x, int y)) {
    std::uint32_t m = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) m |= static_cast<std::uint32_t>(value(x, y)) << (2 * (4 * y + x));
    return m;
}

// The blend of the format, (A * (8 - w) + B * w) / 8 rounded down, per channel.
Rgba Blend(Rgba a, Rgba b, int w) {
    auto mix = [w](int ca, int cb) { return static_cast<std::uint8_t>((ca * (8 - w) + cb * w) / 8); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

std::vector<Rgba> Decode(const std::vector<std::uint8_t>& data, int width, int height, bool twoBpp) {
    std::vector<Rgba> out(static_cast<std::size_t>(width * height));
    const Result result = DecodePvrtc1(data, width, height, twoBpp, Bytes(out));
    EXPECT_TRUE(result.Ok()) << result.message;
    // The format-level entry gives the same pixels.
    EXPECT_EQ(DecodePixels(twoBpp ? Format::PVRTC_RGB2 : Format::PVRTC_RGB4, width, height, data), out);
    return out;
}

constexpr Rgba kRed{255, 0, 0, 255};   // opaque A (31, 0, 0) or B (31, 0, 0)
constexpr Rgba kBlue{0, 0, 255, 255};  // opaque A (0, 0, 15) or B (0, 0, 31)

TEST(PvrtcDecoderTest, FourBppStandardWeights) {
    // 8 x 8 of four equal words; value (x + y) % 4 gives weights 0, 3, 5, 8.
    const std::uint32_t modulation = Modulation4([](int x, int y) { return (x + y) % 4; });
    const std::uint32_t colour = OpaqueB(0, 0, 31) | OpaqueA(31, 0, 0);
    const auto data = Words({{modulation, colour}, {modulation, colour}, {modulation, colour}, {modulation, colour}});
    const auto pixels = Decode(data, 8, 8, false);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 8 + x)]; };
    const int weights[4] = {0, 3, 5, 8};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(x, y), Blend(kRed, kBlue, weights[(x % 4 + y % 4) % 4])) << x << "," << y;
    // Written out: weight 3 is (1275 / 8, 0, 765 / 8).
    EXPECT_EQ(at(1, 0), (Rgba{159, 0, 95, 255}));
    EXPECT_EQ(at(3, 0), kBlue);
}

TEST(PvrtcDecoderTest, FourBppPunchThrough) {
    const std::uint32_t modulation = Modulation4([](int x, int) { return x; });
    const std::uint32_t colour = OpaqueB(0, 0, 31) | OpaqueA(31, 0, 0) | kModulationFlag;
    const auto pixels = Decode(Words({{modulation, colour}}), 4, 4, false);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * 4 + 0)], kRed);
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * 4 + 1)], (Rgba{127, 0, 127, 255}));  // weight 4
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * 4 + 2)], (Rgba{127, 0, 127, 0}));    // punched out
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * 4 + 3)], kBlue);
    }
}

TEST(PvrtcDecoderTest, TranslucentColoursAndTheRgbFormat) {
    // A: alpha 7 -> 4-bit 14 -> 238, red 15 -> 31 -> 255. B: alpha 3 -> 6 -> 102,
    // green 8 -> 10001 -> 140, blue 15 -> 255.
    const Rgba a{255, 0, 0, 238}, b{0, 140, 255, 102};
    const std::uint32_t modulation = Modulation4([](int x, int y) { return (x + y) % 4; });
    const auto data = Words({{modulation, TranslucentB(3, 0, 8, 15) | TranslucentA(7, 15, 0, 0)}});
    const auto pixels = Decode(data, 4, 4, false);
    const int weights[4] = {0, 3, 5, 8};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[static_cast<std::size_t>(y * 4 + x)], Blend(a, b, weights[(x + y) % 4])) << x << "," << y;
    EXPECT_EQ(pixels[1], (Rgba{159, 52, 95, 187}));  // weight 3, written out
}

int Expand5(int c) { return (c << 3) | (c >> 2); }

struct OrderCase {
    int width, height;
    std::map<std::pair<int, int>, int> slot;  // word (X, Y) -> its place in memory
};

TEST(PvrtcDecoderTest, WordsFollowTheReflectedMortonOrderAndWrap) {
    // Reflected Morton order, worked out by hand: bits of Y take the lower place of each
    // interleaved pair; the longer side's remaining bits go on top.
    const OrderCase cases[] = {
        {8, 8, {{{0, 0}, 0}, {{0, 1}, 1}, {{1, 0}, 2}, {{1, 1}, 3}}},
        {16, 8, {{{0, 0}, 0}, {{0, 1}, 1}, {{1, 0}, 2}, {{1, 1}, 3}, {{2, 0}, 4}, {{2, 1}, 5}, {{3, 0}, 6}, {{3, 1}, 7}}},
        {8, 16, {{{0, 0}, 0}, {{0, 1}, 1}, {{1, 0}, 2}, {{1, 1}, 3}, {{0, 2}, 4}, {{0, 3}, 5}, {{1, 2}, 6}, {{1, 3}, 7}}},
    };
    auto red5 = [](int X, int Y) { return 8 * X + 2 * Y; };
    for (const OrderCase& c : cases) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> words(c.slot.size());
        for (const auto& [xy, slot] : c.slot)
            words[static_cast<std::size_t>(slot)] = {0u, OpaqueA(static_cast<std::uint32_t>(red5(xy.first, xy.second)), 0, 0)};
        const auto pixels = Decode(Words(words), c.width, c.height, false);
        // At a word's centre (4X + 2, 4Y + 2) the upscaled A is exactly that word's colour;
        // modulation 0 shows A.
        for (const auto& [xy, slot] : c.slot) {
            const auto [X, Y] = xy;
            const Rgba p = pixels[static_cast<std::size_t>((4 * Y + 2) * c.width + 4 * X + 2)];
            EXPECT_EQ(p, (Rgba{static_cast<std::uint8_t>(Expand5(red5(X, Y))), 0, 0, 255}))
                << c.width << "x" << c.height << " word " << X << "," << Y;
        }
    }
    // Between centres the colours mix; pixel (0, 0) of the 8 x 8 image sits halfway
    // between the centres of all four words once wrapped round: the mean of red 0, 8,
    // 2 and 10 is 5, 00101 -> 00101001 = 41. Pixel (4, 2) lies halfway between words
    // (0, 0) and (1, 0): red 4 -> 33.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> words(4);
    for (const auto& [xy, slot] : cases[0].slot)
        words[static_cast<std::size_t>(slot)] = {0u, OpaqueA(static_cast<std::uint32_t>(red5(xy.first, xy.second)), 0, 0)};
    const auto pixels = Decode(Words(words), 8, 8, false);
    EXPECT_EQ(pixels[0].r, 41);
    EXPECT_EQ(pixels[2 * 8 + 4].r, 33);
}

TEST(PvrtcDecoderTest, TwoBppDirectModulation) {
    // One word of 8 x 4 pixels; without the modulation flag pixel (x, y) is bit 8y + x:
    // 0 shows A, 1 shows B.
    const std::uint32_t modulation = 0xA5C30FF0u;
    const auto data = Words({{modulation, OpaqueB(0, 0, 31) | OpaqueA(31, 0, 0)}});
    const auto pixels = Decode(data, 8, 4, true);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 8 + x)]; };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(x, y), ((modulation >> (8 * y + x)) & 1u) ? kBlue : kRed) << x << "," << y;
}

TEST(PvrtcDecoderTest, TwoBppInterpolatedModes) {
    // 16 x 8 of four equal words, A opaque black and B opaque white, so a pixel's grey is
    // 255 * weight / 8. The stored checkerboard samples are 3 (weight 8) on even rows and
    // 0 on odd rows. Sample k sits at bits 2k; sample 0's low bit is the mode bit, and in
    // the H / V modes sample 10's low bit (bit 20) is the H-or-V flag; both samples then
    // repeat their high bit, which is 1 here.
    struct ModeCase {
        const char* name;
        std::uint32_t modulation;
        int evenRowWeight, oddRowWeight;  // of the pixels without a stored sample
    };
    const ModeCase cases[] = {
        {"four neighbours", 0x00FF00FEu, 4, 4},  // (8 + 8 + 0 + 0 + 2) / 4
        {"horizontal", 0x00EF00FFu, 8, 0},       // (8 + 8 + 1) / 2, (0 + 0 + 1) / 2
        {"vertical", 0x00FF00FFu, 0, 8},
    };
    const std::uint32_t colour = OpaqueB(31, 31, 31) | OpaqueA(0, 0, 0) | kModulationFlag;
    for (const ModeCase& c : cases) {
        const auto pixels =
            Decode(Words({{c.modulation, colour}, {c.modulation, colour}, {c.modulation, colour}, {c.modulation, colour}}),
                   16, 8, true);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool storedSample = ((x ^ y) & 1) == 0;
                const int w = storedSample ? (y % 2 == 0 ? 8 : 0) : (y % 2 == 0 ? c.evenRowWeight : c.oddRowWeight);
                const auto grey = static_cast<std::uint8_t>(255 * w / 8);
                EXPECT_EQ(pixels[static_cast<std::size_t>(y * 16 + x)], (Rgba{grey, grey, grey, 255}))
                    << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(PvrtcDecoderTest, TwoBppInterpolationReadsNeighbouringWordsAcrossTheWrap) {
    // 16 x 8 in horizontal mode (bit 0 set, bit 20 clear); the left column of words stores
    // 3 (weight 8) everywhere, the right column 0. Memory order of the 2 x 2 words:
    // (0, 0), (0, 1), (1, 0), (1, 1).
    const std::uint32_t colour = OpaqueB(31, 31, 31) | OpaqueA(0, 0, 0) | kModulationFlag;
    const std::uint32_t high = 0xFFEFFFFFu, low = 0x00000001u;
    const auto pixels = Decode(Words({{high, colour}, {high, colour}, {low, colour}, {low, colour}}), 16, 8, true);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            int w = x < 8 ? 8 : 0;
            // The pixels without a sample at a word's left or right edge mix 8 and 0:
            // (8 + 0 + 1) / 2 = 4. x = 15 takes its right neighbour from x = 0.
            const bool storedSample = ((x ^ y) & 1) == 0;
            if (!storedSample && (x == 7 || x == 8 || x == 15 || x == 0)) w = 4;
            const auto grey = static_cast<std::uint8_t>(255 * w / 8);
            EXPECT_EQ(pixels[static_cast<std::size_t>(y * 16 + x)], (Rgba{grey, grey, grey, 255})) << x << "," << y;
        }
    }
}

TEST(PvrtcDecoderTest, ImagesSmallerThanAWordShowItsTopLeft) {
    // A 2 x 2 image at 4 bpp is one word; its pixels are the word's top-left four.
    const std::uint32_t modulation = Modulation4([](int x, int y) { return x == 1 && y == 1 ? 3 : 0; });
    const auto pixels = Decode(Words({{modulation, OpaqueB(0, 0, 31) | OpaqueA(31, 0, 0)}}), 2, 2, false);
    EXPECT_EQ(pixels, (std::vector<Rgba>{kRed, kRed, kRed, kBlue}));
}

TEST(PvrtcDecoderTest, RefusesSidesThatAreNotPowersOfTwoAndWrongSizes) {
    std::vector<Rgba> out(12 * 4);
    EXPECT_EQ(DecodePvrtc1(std::vector<std::uint8_t>(24), 12, 4, false, Bytes(out)).error, Error::NotPowerOfTwo);
    std::vector<Rgba> small(16);
    EXPECT_EQ(DecodePvrtc1(std::vector<std::uint8_t>(16), 4, 4, false, Bytes(small)).error, Error::InputSize);
    EXPECT_EQ(DecodePvrtc1(std::vector<std::uint8_t>(8), 4, 4, false, Bytes(small).first(60)).error,
              Error::OutputSize);
    // A refused decode leaves the output as it was.
    EXPECT_EQ(small, std::vector<Rgba>(16));
}

}  // namespace
}  // namespace texture::test
