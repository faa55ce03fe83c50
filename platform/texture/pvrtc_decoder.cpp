// PVRTC1 decoder: word order, colour expansion, bilinear upscale and modulation.
#include "platform/texture/pvrtc_decoder.h"

#include <array>
#include <string>
#include <vector>

namespace texture {
namespace {

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Index of word (x, y) in a wordsX x wordsY grid whose sides are powers of two.
std::size_t MortonIndex(std::uint32_t x, std::uint32_t y, std::uint32_t wordsX, std::uint32_t wordsY) {
    const std::uint32_t minDim = wordsX < wordsY ? wordsX : wordsY;
    std::size_t offset = 0;
    unsigned shift = 0;
    for (std::uint32_t mask = 1; mask < minDim; mask <<= 1, ++shift) {
        offset |= static_cast<std::size_t>(((y & mask) != 0 ? 1u : 0u) | ((x & mask) != 0 ? 2u : 0u)) << (2 * shift);
    }
    offset |= static_cast<std::size_t>((x | y) >> shift) << (2 * shift);
    return offset;
}

struct Argb4555 {
    int a, r, g, b;
};

int Expand4To5(int c) { return (c << 1) | (c >> 3); }
int Expand3To5(int c) { return (c << 2) | (c >> 1); }

Argb4555 ColourA(std::uint32_t colourWord) {
    const std::uint32_t c = colourWord & 0xFFFFu;
    if ((c & 0x8000u) != 0) {
        return {15, static_cast<int>((c >> 10) & 31), static_cast<int>((c >> 5) & 31),
                Expand4To5(static_cast<int>((c >> 1) & 15))};
    }
    return {static_cast<int>((c >> 12) & 7) << 1, Expand4To5(static_cast<int>((c >> 8) & 15)),
            Expand4To5(static_cast<int>((c >> 4) & 15)), Expand3To5(static_cast<int>((c >> 1) & 7))};
}

Argb4555 ColourB(std::uint32_t colourWord) {
    const std::uint32_t c = colourWord >> 16;
    if ((c & 0x8000u) != 0) {
        return {15, static_cast<int>((c >> 10) & 31), static_cast<int>((c >> 5) & 31), static_cast<int>(c & 31)};
    }
    return {static_cast<int>((c >> 12) & 7) << 1, Expand4To5(static_cast<int>((c >> 8) & 15)),
            Expand4To5(static_cast<int>((c >> 4) & 15)), Expand4To5(static_cast<int>(c & 15))};
}

std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Wrap(int v, int n) { return ((v % n) + n) % n; }

constexpr int kStandardWeights[4] = {0, 3, 5, 8};
constexpr int kPunchThroughWeights[4] = {0, 4, 4, 8};

}  // namespace

Result DecodePvrtc1(std::span<const std::uint8_t> data, int width, int height, bool twoBitsPerPixel,
                    std::span<std::uint8_t> rgba) {
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) {
        return Fail(Error::NotPowerOfTwo,
                    "PVRTC decode: sides must be powers of two, got " + std::to_string(width) + "x" +
                        std::to_string(height));
    }
    const int blockW = twoBitsPerPixel ? 8 : 4;
    const int blockH = 4;
    const int wordsX = width < blockW ? 1 : width / blockW;
    const int wordsY = height < blockH ? 1 : height / blockH;
    const std::size_t words = static_cast<std::size_t>(wordsX) * static_cast<std::size_t>(wordsY);
    if (data.size() != words * 8) {
        return Fail(Error::InputSize, "PVRTC decode: " + std::to_string(width) + "x" + std::to_string(height) +
                                          " needs " + std::to_string(words * 8) + " bytes, got " +
                                          std::to_string(data.size()));
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (rgba.size() != pixels * 4) {
        return Fail(Error::OutputSize, "PVRTC decode: output holds " + std::to_string(rgba.size()) +
                                           " bytes, the image needs " + std::to_string(pixels * 4));
    }

    // Words in grid order (row by row), unpacked from Morton order.
    struct Word {
        std::uint32_t modulation;
        bool flag;
        Argb4555 a, b;
    };
    std::vector<Word> grid(words);
    for (int y = 0; y < wordsY; ++y) {
        for (int x = 0; x < wordsX; ++x) {
            const std::size_t at = MortonIndex(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                               static_cast<std::uint32_t>(wordsX), static_cast<std::uint32_t>(wordsY)) *
                                   8;
            const std::uint32_t modulation = ReadLe32(data.data() + at);
            const std::uint32_t colour = ReadLe32(data.data() + at + 4);
            grid[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsX) + static_cast<std::size_t>(x)] = {
                modulation, (colour & 1u) != 0, ColourA(colour), ColourB(colour)};
        }
    }
    auto wordAt = [&](int x, int y) -> const Word& {
        return grid[static_cast<std::size_t>(Wrap(y, wordsY)) * static_cast<std::size_t>(wordsX) +
                    static_cast<std::size_t>(Wrap(x, wordsX))];
    };

    // Modulation weights over the whole word grid (padded image), since interpolated 2 bpp
    // pixels read their neighbours across word edges.
    const int padW = wordsX * blockW;
    const int padH = wordsY * blockH;
    const std::size_t padPixels = static_cast<std::size_t>(padW) * static_cast<std::size_t>(padH);
    std::vector<int> weight(padPixels, 0);
    std::vector<std::uint8_t> punch(padPixels, 0);
    std::vector<std::uint8_t> stored(padPixels, 1);
    auto index = [&](int x, int y) {
        return static_cast<std::size_t>(Wrap(y, padH)) * static_cast<std::size_t>(padW) +
               static_cast<std::size_t>(Wrap(x, padW));
    };
    for (int wy = 0; wy < wordsY; ++wy) {
        for (int wx = 0; wx < wordsX; ++wx) {
            const Word& w = wordAt(wx, wy);
            const std::uint32_t m = w.modulation;
            for (int py = 0; py < blockH; ++py) {
                for (int px = 0; px < blockW; ++px) {
                    const std::size_t i = index(wx * blockW + px, wy * blockH + py);
                    if (!twoBitsPerPixel) {
                        const int v = static_cast<int>((m >> (2 * (py * 4 + px))) & 3u);
                        weight[i] = w.flag ? kPunchThroughWeights[v] : kStandardWeights[v];
                        punch[i] = w.flag && v == 2;
                    } else if (!w.flag) {
                        weight[i] = ((m >> (py * 8 + px)) & 1u) != 0 ? 8 : 0;
                    } else if (((px ^ py) & 1) == 0) {
                        const int k = (py * 8 + px) / 2;  // the k-th stored sample
                        int v = static_cast<int>((m >> (2 * k)) & 3u);
                        if (k == 0 || (k == 10 && (m & 1u) != 0)) v = (v & 2) != 0 ? 3 : 0;
                        weight[i] = kPunchThroughWeights[v];
                        punch[i] = v == 2;
                    } else {
                        stored[i] = 0;
                    }
                }
            }
        }
    }
    if (twoBitsPerPixel) {
        for (int y = 0; y < padH; ++y) {
            for (int x = 0; x < padW; ++x) {
                const std::size_t i = index(x, y);
                if (stored[i]) continue;
                const std::uint32_t m = wordAt(x / blockW, y / blockH).modulation;
                const int left = weight[index(x - 1, y)], right = weight[index(x + 1, y)];
                const int up = weight[index(x, y - 1)], down = weight[index(x, y + 1)];
                if ((m & 1u) == 0) {
                    weight[i] = (left + right + up + down + 2) / 4;
                } else if ((m & (1u << 20)) != 0) {
                    weight[i] = (up + down + 1) / 2;
                } else {
                    weight[i] = (left + right + 1) / 2;
                }
            }
        }
    }

    // Upscale A and B from the word centres, then blend.
    // The upscale sums carry 4 (4 bpp) or 5 (2 bpp) extra fraction bits; these turn them
    // into 8-bit values the way bit replication would.
    auto to8 = [&](int c) { return twoBitsPerPixel ? (c >> 2) + (c >> 7) : (c >> 1) + (c >> 6); };
    auto alphaTo8 = [&](int c) { return twoBitsPerPixel ? (c >> 1) + (c >> 5) : c + (c >> 4); };
    for (int y = 0; y < height; ++y) {
        const int fy = y - blockH / 2;
        const int ly = FloorDiv(fy, blockH);
        const int ry = fy - ly * blockH;
        for (int x = 0; x < width; ++x) {
            const int fx = x - blockW / 2;
            const int lx = FloorDiv(fx, blockW);
            const int rx = fx - lx * blockW;
            const Word& p = wordAt(lx, ly);
            const Word& q = wordAt(lx + 1, ly);
            const Word& r = wordAt(lx, ly + 1);
            const Word& s = wordAt(lx + 1, ly + 1);
            const int wp = (blockW - rx) * (blockH - ry), wq = rx * (blockH - ry);
            const int wr = (blockW - rx) * ry, ws = rx * ry;
            auto upscale = [&](Argb4555 Word::*colour) {
                const Argb4555 &cp = p.*colour, &cq = q.*colour, &cr = r.*colour, &cs = s.*colour;
                return std::array<int, 4>{
                    to8(cp.r * wp + cq.r * wq + cr.r * wr + cs.r * ws),
                    to8(cp.g * wp + cq.g * wq + cr.g * wr + cs.g * ws),
                    to8(cp.b * wp + cq.b * wq + cr.b * wr + cs.b * ws),
                    alphaTo8(cp.a * wp + cq.a * wq + cr.a * wr + cs.a * ws)};
            };
            const std::array<int, 4> ca = upscale(&Word::a);
            const std::array<int, 4> cb = upscale(&Word::b);
            const std::size_t i = index(x, y);
            const int w = weight[i];
            int c[4];
            for (int k = 0; k < 4; ++k) c[k] = (ca[k] * (8 - w) + cb[k] * w) / 8;
            if (punch[i]) c[3] = 0;
            std::uint8_t* px =
                rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            for (int k = 0; k < 4; ++k) px[k] = static_cast<std::uint8_t>(c[k]);
        }
    }
    return {};
}

}  // namespace texture
