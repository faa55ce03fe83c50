// The integer DXT1 and ETC1 decoders: one 4 x 4 block at a time, its pixels written where
// they fall inside the image (edge blocks of sides that are not a multiple of 4 are cut).
#include "platform/texture/fast_block_decoder.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/texture/texture_format.h"

namespace texture {
namespace {

using Block = std::uint8_t[16][4];  // pixel y * 4 + x, RGBA

void Dxt1Block(const std::uint8_t* b, Block& out) {
    const int c0 = b[0] | (b[1] << 8), c1 = b[2] | (b[3] << 8);
    std::uint8_t colours[4][4];
    for (int k = 0; k < 2; ++k) {
        const int v = k == 0 ? c0 : c1;
        const int r = (v >> 11) & 31, g = (v >> 5) & 63, bl = v & 31;
        colours[k][0] = std::uint8_t((r << 3) | (r >> 2));
        colours[k][1] = std::uint8_t((g << 2) | (g >> 4));
        colours[k][2] = std::uint8_t((bl << 3) | (bl >> 2));
        colours[k][3] = 255;
    }
    const bool threeColours = c0 <= c1;
    for (int i = 0; i < 3; ++i) {
        const int a = colours[0][i], d = colours[1][i];
        colours[2][i] = std::uint8_t(threeColours ? (a + d) / 2 : (2 * a + d) / 3);
        colours[3][i] = std::uint8_t(threeColours ? 0 : (a + 2 * d) / 3);
    }
    colours[2][3] = 255;
    colours[3][3] = threeColours ? 0 : 255;
    for (int p = 0; p < 16; ++p) {
        const int index = (b[4 + p / 4] >> (2 * (p % 4))) & 3;
        std::copy_n(colours[index], 4, out[p]);
    }
}

constexpr int kEtcModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

void Etc1Block(const std::uint8_t* b, Block& out) {
    const std::uint32_t high = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    const std::uint32_t low = std::uint32_t(b[4]) << 24 | std::uint32_t(b[5]) << 16 | std::uint32_t(b[6]) << 8 | b[7];
    const bool flip = (high & 1) != 0, differential = (high & 2) != 0;
    int base[2][3];
    for (int c = 0; c < 3; ++c) {
        const int shift = 27 - 8 * c;
        if (differential) {
            const int first = int((high >> shift) & 31);
            int delta = int((high >> (shift - 3)) & 7);
            if (delta >= 4) delta -= 8;
            // The second colour's 5 bits wrap in the standard's sense only for invalid
            // blocks; masking keeps any bytes decodable.
            const int second = (first + delta) & 31;
            base[0][c] = (first << 3) | (first >> 2);
            base[1][c] = (second << 3) | (second >> 2);
        } else {
            const int first = int((high >> (28 - 8 * c)) & 15), second = int((high >> (24 - 8 * c)) & 15);
            base[0][c] = first * 17;
            base[1][c] = second * 17;
        }
    }
    const int tables[2] = {int((high >> 5) & 7), int((high >> 2) & 7)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int half = flip ? (y >= 2) : (x >= 2);
            const int i = x * 4 + y;
            const int msb = int((low >> (i + 16)) & 1), lsb = int((low >> i) & 1);
            int m = kEtcModifiers[tables[half]][lsb];
            if (msb) m = -m;
            std::uint8_t* px = out[y * 4 + x];
            for (int c = 0; c < 3; ++c) px[c] = std::uint8_t(std::clamp(base[half][c] + m, 0, 255));
            px[3] = 255;
        }
}

template <void (*DecodeBlock)(const std::uint8_t*, Block&)>
Result DecodeBlocks(Format format, int width, int height, std::span<const std::uint8_t> blocks,
                    std::span<std::uint8_t> rgba) {
    const std::string what = std::string(FormatName(format)) + " " + std::to_string(width) + "x" + std::to_string(height);
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return Fail(Error::BadSize, what + ": bad size");
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    const std::size_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    if (blocks.size() != bw * bh * 8)
        return Fail(Error::InputSize, what + " takes " + std::to_string(bw * bh * 8) + " bytes, got " +
                                          std::to_string(blocks.size()));
    if (rgba.size() != w * h * 4)
        return Fail(Error::OutputSize, what + " decodes to " + std::to_string(w * h * 4) + " bytes, output holds " +
                                           std::to_string(rgba.size()));
    Block block;
    for (std::size_t by = 0; by < bh; ++by)
        for (std::size_t bx = 0; bx < bw; ++bx) {
            DecodeBlock(blocks.data() + (by * bw + bx) * 8, block);
            for (std::size_t y = 0; y < 4 && by * 4 + y < h; ++y)
                for (std::size_t x = 0; x < 4 && bx * 4 + x < w; ++x)
                    std::copy_n(block[y * 4 + x], 4, rgba.data() + ((by * 4 + y) * w + bx * 4 + x) * 4);
        }
    return {};
}

}  // namespace

Result DecodeDxt1Fast(int width, int height, std::span<const std::uint8_t> blocks, std::span<std::uint8_t> rgba) {
    return DecodeBlocks<Dxt1Block>(Format::DXT1, width, height, blocks, rgba);
}

Result DecodeEtc1Fast(int width, int height, std::span<const std::uint8_t> blocks, std::span<std::uint8_t> rgba) {
    return DecodeBlocks<Etc1Block>(Format::ETC_RGB4, width, height, blocks, rgba);
}

}  // namespace texture
