// PVRTC1 encoder. Words are 4x4 (4 bpp) or 8x4 (2 bpp) pixels, stored in Morton order;
// each is a little-endian 64-bit word: modulation bits low, then colour A (opaque 5:5:4,
// bits 33-47) and colour B (opaque 5:5:5, bits 48-63). A pixel's A and B are bilinear
// blends of the four nearest words' colours.
#include "platform/texture/pvrtc_encoder.h"

#include <algorithm>
#include <string>

namespace texture {
namespace {

struct Layout {
    std::uint32_t bw, bh, blocksX, blocksY, width, height;
};

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Place of word (x, y) in memory: bits of y take the lower place of each interleaved
// pair, the longer side's remaining bits go on top.
std::uint32_t Twiddle(std::uint32_t blocksY, std::uint32_t blocksX, std::uint32_t y, std::uint32_t x) {
    const std::uint32_t minDim = std::min(blocksX, blocksY);
    std::uint32_t out = 0, bit = 1, dst = 1, shift = 0;
    while (bit < minDim) {
        if (y & bit) out |= dst;
        dst <<= 1;
        if (x & bit) out |= dst;
        dst <<= 1;
        bit <<= 1;
        ++shift;
    }
    const std::uint32_t larger = blocksX > blocksY ? x : y;
    return out | ((larger >> shift) << (2 * shift));
}

// 5-bit channels of a word's colours.
struct BlockColours {
    int a[3], b[3];
};

// Both colours opaque; bit 0 (modulation mode) stays 0.
std::uint32_t Pack(const int a[3], const int b[3]) {
    return (1u << 31) | (std::uint32_t(b[0]) << 26) | (std::uint32_t(b[1]) << 21) | (std::uint32_t(b[2]) << 16) |
           (1u << 15) | (std::uint32_t(a[0]) << 10) | (std::uint32_t(a[1]) << 5) | (std::uint32_t(a[2] >> 1) << 1);
}

int To5(int v8) { return std::clamp((v8 * 31 + 127) / 255, 0, 31); }

// The interpolated A and B (8-bit channels) of every pixel, as the encoder estimates them.
void Interpolate(const std::vector<BlockColours>& colours, const Layout& l, std::vector<int>* a, std::vector<int>* b) {
    a->assign(std::size_t(l.width) * l.height * 3, 0);
    b->assign(std::size_t(l.width) * l.height * 3, 0);
    const int hx = int(l.bw / 2), hy = int(l.bh / 2);
    const int total = int(l.bw * l.bh);
    for (std::uint32_t y = 0; y < l.height; ++y)
        for (std::uint32_t x = 0; x < l.width; ++x) {
            const int px = int(x) - hx, py = int(y) - hy;
            const int bx0 = (px < 0 ? px - int(l.bw) + 1 : px) / int(l.bw);
            const int by0 = (py < 0 ? py - int(l.bh) + 1 : py) / int(l.bh);
            const int u = px - bx0 * int(l.bw), v = py - by0 * int(l.bh);
            const std::uint32_t x0 = std::uint32_t(bx0 + int(l.blocksX)) % l.blocksX, x1 = (x0 + 1) % l.blocksX;
            const std::uint32_t y0 = std::uint32_t(by0 + int(l.blocksY)) % l.blocksY, y1 = (y0 + 1) % l.blocksY;
            const BlockColours& p = colours[y0 * l.blocksX + x0];
            const BlockColours& q = colours[y0 * l.blocksX + x1];
            const BlockColours& r = colours[y1 * l.blocksX + x0];
            const BlockColours& s = colours[y1 * l.blocksX + x1];
            const int wp = (int(l.bw) - u) * (int(l.bh) - v), wq = u * (int(l.bh) - v);
            const int wr = (int(l.bw) - u) * v, ws = u * v;
            const std::size_t i = (std::size_t(y) * l.width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                const int av = p.a[c] * wp + q.a[c] * wq + r.a[c] * wr + s.a[c] * ws;
                const int bv = p.b[c] * wp + q.b[c] * wq + r.b[c] * wr + s.b[c] * ws;
                (*a)[i + std::size_t(c)] = (av * 255 + (31 * total) / 2) / (31 * total);
                (*b)[i + std::size_t(c)] = (bv * 255 + (31 * total) / 2) / (31 * total);
            }
        }
}

}  // namespace

Result EncodePvrtc1(std::span<const std::uint8_t> pixels, int width, int height, bool twoBpp,
                    std::vector<std::uint8_t>* out) {
    const std::string sides = std::to_string(width) + "x" + std::to_string(height);
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        return Fail(Error::NotPowerOfTwo, "PVRTC encode: sides must be powers of two, got " + sides);
    const std::uint32_t bw = twoBpp ? 8 : 4;
    if (std::uint32_t(width) < bw || height < 4)
        return Fail(Error::TooSmall, "PVRTC encode: " + sides + " is smaller than one " + std::to_string(bw) + "x4 word");
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (pixels.size() != count * 4)
        return Fail(Error::InputSize, "PVRTC encode: " + sides + " takes " + std::to_string(count * 4) +
                                          " bytes of RGBA, got " + std::to_string(pixels.size()));
    const Layout l{bw, 4, std::uint32_t(width) / bw, std::uint32_t(height) / 4, std::uint32_t(width),
                   std::uint32_t(height)};
    const std::uint8_t* rgba = pixels.data();
    std::vector<BlockColours> colours(std::size_t(l.blocksX) * l.blocksY);
    for (std::uint32_t by = 0; by < l.blocksY; ++by)
        for (std::uint32_t bx = 0; bx < l.blocksX; ++bx) {
            int sum[3] = {0, 0, 0}, n = int(l.bw * l.bh);
            long lumSum = 0;
            for (std::uint32_t y = 0; y < l.bh; ++y)
                for (std::uint32_t x = 0; x < l.bw; ++x) {
                    const std::uint8_t* p = rgba + ((std::size_t(by * l.bh + y) * l.width) + bx * l.bw + x) * 4;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    lumSum += p[0] * 2 + p[1] * 5 + p[2];
                }
            const long lumMean = lumSum / n;
            int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, nlo = 0, nhi = 0;
            for (std::uint32_t y = 0; y < l.bh; ++y)
                for (std::uint32_t x = 0; x < l.bw; ++x) {
                    const std::uint8_t* p = rgba + ((std::size_t(by * l.bh + y) * l.width) + bx * l.bw + x) * 4;
                    const long lum = p[0] * 2 + p[1] * 5 + p[2];
                    int* dst = lum < lumMean ? lo : hi;
                    (lum < lumMean ? nlo : nhi)++;
                    for (int c = 0; c < 3; ++c) dst[c] += p[c];
                }
            BlockColours& bc = colours[by * l.blocksX + bx];
            for (int c = 0; c < 3; ++c) {
                const int mean = sum[c] / n;
                bc.a[c] = To5(nlo ? lo[c] / nlo : mean);
                bc.b[c] = To5(nhi ? hi[c] / nhi : mean);
            }
            bc.a[2] &= ~1;  // A's blue keeps 4 bits
            bc.a[2] |= bc.a[2] >> 4;
        }
    std::vector<int> ia, ib;
    Interpolate(colours, l, &ia, &ib);
    out->assign(count / (twoBpp ? 4 : 2), 0);
    static const int kWeights4[4] = {0, 3, 5, 8};
    static const int kWeights2[2] = {0, 8};
    const int* weights = twoBpp ? kWeights2 : kWeights4;
    const int choices = twoBpp ? 2 : 4;
    for (std::uint32_t by = 0; by < l.blocksY; ++by)
        for (std::uint32_t bx = 0; bx < l.blocksX; ++bx) {
            std::uint32_t modulation = 0;
            for (std::uint32_t y = 0; y < l.bh; ++y)
                for (std::uint32_t x = 0; x < l.bw; ++x) {
                    const std::size_t pi = std::size_t(by * l.bh + y) * l.width + bx * l.bw + x;
                    const std::uint8_t* p = rgba + pi * 4;
                    int best = 0;
                    long bestError = -1;
                    for (int m = 0; m < choices; ++m) {
                        long e = 0;
                        for (int c = 0; c < 3; ++c) {
                            const std::size_t k = pi * 3 + std::size_t(c);
                            const int v = (ia[k] * (8 - weights[m]) + ib[k] * weights[m]) / 8;
                            e += long(v - p[c]) * (v - p[c]);
                        }
                        if (bestError < 0 || e < bestError) {
                            bestError = e;
                            best = m;
                        }
                    }
                    const std::uint32_t index = y * l.bw + x;
                    modulation |= std::uint32_t(best) << (twoBpp ? index : 2 * index);
                }
            const BlockColours& bc = colours[by * l.blocksX + bx];
            const std::uint32_t colourWord = Pack(bc.a, bc.b);
            std::uint8_t* dst = out->data() + std::size_t(Twiddle(l.blocksY, l.blocksX, by, bx)) * 8;
            for (int i = 0; i < 4; ++i) dst[i] = std::uint8_t(modulation >> (8 * i));
            for (int i = 0; i < 4; ++i) dst[4 + i] = std::uint8_t(colourWord >> (8 * i));
        }
    return {};
}

}  // namespace texture
