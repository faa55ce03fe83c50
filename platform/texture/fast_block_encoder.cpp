// The real-time DXT1 and ETC1 encoders: integer work per 4x4 block, no search beyond
// one refit (DXT1) and the eight modifier tables (ETC1).
#include "platform/texture/fast_block_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/texture/texture_format.h"

namespace texture {
namespace {

// One block's pixels as RGB, row-major (pixel y * 4 + x).
// 16-bit lanes: products widen to 32 bits in one step, which every SIMD set the
// compiler vectorises for has (32-bit lanes would need SSE4.1's multiply on x86).
struct Block {
    std::int16_t r[16], g[16], b[16];
};

// Copies the block at (bx, by) in blocks, repeating the last row and column past an edge.
void LoadBlock(const std::uint8_t* rgba, int width, int height, int bx, int by, Block* block) {
    if (bx * 4 + 4 <= width && by * 4 + 4 <= height) {
        for (int y = 0; y < 4; ++y) {
            const std::uint8_t* p = rgba + (std::size_t(by * 4 + y) * std::size_t(width) + std::size_t(bx) * 4) * 4;
            for (int x = 0; x < 4; ++x, p += 4) {
                block->r[y * 4 + x] = p[0];
                block->g[y * 4 + x] = p[1];
                block->b[y * 4 + x] = p[2];
            }
        }
        return;
    }
    for (int y = 0; y < 4; ++y) {
        const int sy = std::min(by * 4 + y, height - 1);
        const std::uint8_t* row = rgba + std::size_t(sy) * std::size_t(width) * 4;
        for (int x = 0; x < 4; ++x) {
            const int sx = std::min(bx * 4 + x, width - 1);
            const std::uint8_t* p = row + std::size_t(sx) * 4;
            block->r[y * 4 + x] = p[0];
            block->g[y * 4 + x] = p[1];
            block->b[y * 4 + x] = p[2];
        }
    }
}

Result CheckSizes(Format format, int width, int height, std::span<const std::uint8_t> rgba,
                  std::span<std::uint8_t> out) {
    const std::string what = std::string(FormatName(format)) + " " + std::to_string(width) + "x" +
                             std::to_string(height);
    const std::optional<std::size_t> bytes = ByteSize(format, width, height);
    if (!bytes || width > kMaxSide || height > kMaxSide)
        return Fail(Error::BadSize, what + " is not an image size (sides 0 to " + std::to_string(kMaxSide) + ")");
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (rgba.size() % 4 != 0 || rgba.size() / 4 != pixels)
        return Fail(Error::InputSize,
                    what + " takes " + std::to_string(pixels * 4) + " bytes of RGBA, got " + std::to_string(rgba.size()));
    if (out.size() != *bytes)
        return Fail(Error::OutputSize,
                    what + " takes " + std::to_string(*bytes) + " bytes, output holds " + std::to_string(out.size()));
    return {};
}

// ---- DXT1 ----

int To5(int v) { return (v * 31 + 127) / 255; }
int To6(int v) { return (v * 63 + 127) / 255; }
int From5(int v) { return (v << 3) | (v >> 2); }
int From6(int v) { return (v << 2) | (v >> 4); }

struct Endpoint {
    int r, g, b;
};

std::uint16_t Pack565(const Endpoint& c) {
    return std::uint16_t((To5(c.r) << 11) | (To6(c.g) << 5) | To5(c.b));
}
Endpoint Unpack565(std::uint16_t v) { return {From5(v >> 11), From6((v >> 5) & 63), From5(v & 31)}; }

// One way to code a block: the 565 endpoints (v0 > v1 for the four-colour mode, or equal
// for one colour) and each pixel's position 0..3 along the line from c0 to c1.
struct Dxt1Candidate {
    std::uint16_t v0, v1;
    std::int16_t q[16];
    int error;  // 9 x the squared error of the block, taking the palette as exact thirds
};

// Quantises the endpoints, orders them and places every pixel by projection on the line.
void Dxt1Place(const Block& block, const Endpoint& e0, const Endpoint& e1, Dxt1Candidate* out) {
    out->v0 = Pack565(e0);
    out->v1 = Pack565(e1);
    if (out->v0 < out->v1) std::swap(out->v0, out->v1);
    const Endpoint c0 = Unpack565(out->v0), c1 = Unpack565(out->v1);
    const int dr = c1.r - c0.r, dg = c1.g - c0.g, db = c1.b - c0.b;
    const int dd = dr * dr + dg * dg + db * db;  // 0 for one colour: every pixel then on c0
    int error = 0;
    const std::int16_t r0 = std::int16_t(c0.r), g0 = std::int16_t(c0.g), b0 = std::int16_t(c0.b);
    const std::int16_t r1 = std::int16_t(dr), g1 = std::int16_t(dg), b1 = std::int16_t(db);
    for (int i = 0; i < 16; ++i) {
        const std::int16_t pr = std::int16_t(block.r[i] - r0), pg = std::int16_t(block.g[i] - g0),
                           pb = std::int16_t(block.b[i] - b0);
        // 6t against dd, 3dd, 5dd: rounds 3t/dd to the nearest palette position.
        const int t6 = 6 * (int(pr) * r1 + int(pg) * g1 + int(pb) * b1);
        const std::int16_t q = std::int16_t((t6 > dd) + (t6 > 3 * dd) + (t6 > 5 * dd));
        out->q[i] = q;
        const std::int16_t er = std::int16_t(3 * pr - q * r1), eg = std::int16_t(3 * pg - q * g1),
                           eb = std::int16_t(3 * pb - q * b1);
        error += int(er) * er + int(eg) * eg + int(eb) * eb;
    }
    out->error = error;
}

// Least-squares endpoints for the candidate's positions (each pixel as
// ((3 - q) c0 + q c1) / 3); false when the positions leave them undetermined.
bool Dxt1Refit(const Block& block, const Dxt1Candidate& from, Endpoint* e0, Endpoint* e1) {
    int aa = 0, bb = 0, ab = 0, ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const std::int16_t b = from.q[i], a = std::int16_t(3 - b);
        aa += a * a;
        bb += b * b;
        ab += a * b;
        ax[0] += a * block.r[i];
        ax[1] += a * block.g[i];
        ax[2] += a * block.b[i];
        bx[0] += b * block.r[i];
        bx[1] += b * block.g[i];
        bx[2] += b * block.b[i];
    }
    const long det = long(aa) * bb - long(ab) * ab;
    if (det == 0) return false;
    const float scale = 3.0f / float(det);
    auto level = [](float v) { return int(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    int c0[3], c1[3];
    for (int c = 0; c < 3; ++c) {
        c0[c] = level(float(long(ax[c]) * bb - long(bx[c]) * ab) * scale);
        c1[c] = level(float(long(bx[c]) * aa - long(ax[c]) * ab) * scale);
    }
    *e0 = {c0[0], c0[1], c0[2]};
    *e1 = {c1[0], c1[1], c1[2]};
    return true;
}

void Dxt1Write(const Dxt1Candidate& c, std::uint8_t* out) {
    // Palette position along the line (0 = c0, 3 = c1) to the DXT1 index.
    static constexpr std::uint32_t kIndexOf[4] = {0, 2, 3, 1};
    std::uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) indices |= kIndexOf[c.q[i]] << (2 * i);
    out[0] = std::uint8_t(c.v0);
    out[1] = std::uint8_t(c.v0 >> 8);
    out[2] = std::uint8_t(c.v1);
    out[3] = std::uint8_t(c.v1 >> 8);
    for (int k = 0; k < 4; ++k) out[4 + k] = std::uint8_t(indices >> (8 * k));
}

void EncodeDxt1Block(const Block& block, std::uint8_t* out) {
    int lo[3], hi[3];
    const std::int16_t* ch[3] = {block.r, block.g, block.b};
    for (int c = 0; c < 3; ++c) {
        std::int16_t l = 255, h = 0;
        for (int i = 0; i < 16; ++i) {
            l = std::min(l, ch[c][i]);
            h = std::max(h, ch[c][i]);
        }
        lo[c] = l;
        hi[c] = h;
    }
    // The box's main diagonal runs from lo to hi; a channel that falls while the widest
    // one rises takes the other diagonal (its ends swapped).
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (hi[c] - lo[c] > hi[widest] - lo[widest]) widest = c;
    int e0[3], e1[3];
    for (int c = 0; c < 3; ++c) {
        const int inset = (hi[c] - lo[c]) >> 4;
        e0[c] = hi[c] - inset;
        e1[c] = lo[c] + inset;
    }
    const int mid = lo[widest] + hi[widest];
    for (int c = 0; c < 3; ++c) {
        if (c == widest) continue;
        const int midC = lo[c] + hi[c];
        int covariance = 0;  // 16 x 510 x 510 at most
        for (int i = 0; i < 16; ++i)
            covariance += int(std::int16_t(2 * ch[widest][i] - mid)) * std::int16_t(2 * ch[c][i] - midC);
        if (covariance < 0) std::swap(e0[c], e1[c]);
    }
    Dxt1Candidate first, refit;
    Dxt1Place(block, {e0[0], e0[1], e0[2]}, {e1[0], e1[1], e1[2]}, &first);
    // Refit once from the positions just chosen; keep whichever block is closer.
    Endpoint r0, r1;
    if (first.error > 0 && Dxt1Refit(block, first, &r0, &r1)) {
        Dxt1Place(block, r0, r1, &refit);
        if (refit.error < first.error) return Dxt1Write(refit, out);
    }
    Dxt1Write(first, out);
}

// ---- ETC1 ----

constexpr int kEtcTables[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

// The pixels (row-major block indices) of half h (0, 1) of a block with the flip bit f.
constexpr int kHalfPixels[2][2][8] = {
    // flip 0: left and right 2x4 halves
    {{0, 1, 4, 5, 8, 9, 12, 13}, {2, 3, 6, 7, 10, 11, 14, 15}},
    // flip 1: top and bottom 4x2 halves
    {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}},
};

struct HalfSums {
    int sum[3];
    int sumSq;  // over the three channels
};

HalfSums SumHalf(const Block& block, const int* pixels) {
    HalfSums s{{0, 0, 0}, 0};
    for (int k = 0; k < 8; ++k) {
        const int i = pixels[k];
        s.sum[0] += block.r[i];
        s.sum[1] += block.g[i];
        s.sum[2] += block.b[i];
        s.sumSq += block.r[i] * block.r[i] + block.g[i] * block.g[i] + block.b[i] * block.b[i];
    }
    return s;
}

// 8 x the half's variance summed over the channels (sum of squares about the mean, times 8).
int Spread(const HalfSums& s) {
    return 8 * s.sumSq - (s.sum[0] * s.sum[0] + s.sum[1] * s.sum[1] + s.sum[2] * s.sum[2]);
}

// Picks the modifier table for a half with base colour (br, bg, bb) and writes its
// pixels' index bits into *low; returns the table.
int EtcHalf(const Block& block, const int* pixels, const int base[3], std::uint32_t* low) {
    // A modifier adds the same value to all three channels, so for one pixel the best
    // modifier is the one nearest a third of its summed offset from the base, whatever
    // the table (channel clamping aside).
    int offset[8];
    for (int k = 0; k < 8; ++k) {
        const int i = pixels[k];
        offset[k] = block.r[i] - base[0] + block.g[i] - base[1] + block.b[i] - base[2];
    }
    int magnitude[8];
    for (int k = 0; k < 8; ++k) magnitude[k] = offset[k] < 0 ? -offset[k] : offset[k];
    int bestTable = 0;
    int bestError = 0;
    for (int t = 0; t < 8; ++t) {
        const int small = 3 * kEtcTables[t][0], large = 3 * kEtcTables[t][1];
        const int split = small + large;  // 2 x the midpoint of the two magnitudes
        int error = 0;  // at most 8 x (3 x 255 + 3 x 183)^2: fits
        for (int k = 0; k < 8; ++k) {
            const int d = magnitude[k] - (2 * magnitude[k] < split ? small : large);
            error += d * d;
        }
        if (t == 0 || error < bestError) {
            bestError = error;
            bestTable = t;
        }
    }
    const int small = kEtcTables[bestTable][0], large = kEtcTables[bestTable][1];
    const bool clamps = std::min({base[0], base[1], base[2]}) - large < 0 || std::max({base[0], base[1], base[2]}) + large > 255;
    const int modifiers[4] = {small, large, -small, -large};
    for (int k = 0; k < 8; ++k) {
        const int i = pixels[k];
        // Nearest to a third of the offset, as in the table search...
        std::uint32_t best = (2 * magnitude[k] < 3 * (small + large) ? 0u : 1u) | (offset[k] < 0 ? 2u : 0u);
        if (clamps) {
            // ...unless a channel would clamp, as a decoder clamps it: then the modifier
            // that really comes closest (a block near black or white shows its colour).
            int bestPixelError = -1;
            for (std::uint32_t m = 0; m < 4; ++m) {
                const int dr = block.r[i] - std::clamp(base[0] + modifiers[m], 0, 255);
                const int dg = block.g[i] - std::clamp(base[1] + modifiers[m], 0, 255);
                const int db = block.b[i] - std::clamp(base[2] + modifiers[m], 0, 255);
                const int e = dr * dr + dg * dg + db * db;
                if (bestPixelError < 0 || e < bestPixelError) {
                    bestPixelError = e;
                    best = m;
                }
            }
        }
        const int bit = (i & 3) * 4 + (i >> 2);  // ETC1 numbers pixels column by column
        *low |= (best & 1) << bit;
        *low |= (best >> 1) << (bit + 16);
    }
    return bestTable;
}

int Round(int sum, int scale) { return (sum * scale + 4 * 255) / (8 * 255); }  // mean of 8, 0..255 to 0..scale

void EncodeEtc1Block(const Block& block, std::uint8_t* out) {
    HalfSums sums[2][2];
    for (int f = 0; f < 2; ++f)
        for (int h = 0; h < 2; ++h) sums[f][h] = SumHalf(block, kHalfPixels[f][h]);
    const int flip = Spread(sums[1][0]) + Spread(sums[1][1]) < Spread(sums[0][0]) + Spread(sums[0][1]) ? 1 : 0;

    int q5[2][3];
    bool differential = true;
    for (int h = 0; h < 2; ++h)
        for (int c = 0; c < 3; ++c) q5[h][c] = Round(sums[flip][h].sum[c], 31);
    for (int c = 0; c < 3; ++c) {
        const int d = q5[1][c] - q5[0][c];
        if (d < -4 || d > 3) differential = false;
    }
    int base[2][3];
    std::uint32_t high = 0;
    if (differential) {
        for (int h = 0; h < 2; ++h)
            for (int c = 0; c < 3; ++c) base[h][c] = From5(q5[h][c]);
        for (int c = 0; c < 3; ++c) {
            const int shift = 27 - 8 * c;
            high |= std::uint32_t(q5[0][c]) << shift;
            high |= std::uint32_t((q5[1][c] - q5[0][c]) & 7) << (shift - 3);
        }
        high |= 2;
    } else {
        for (int c = 0; c < 3; ++c) {
            const int a = Round(sums[flip][0].sum[c], 15), b = Round(sums[flip][1].sum[c], 15);
            base[0][c] = a * 17;
            base[1][c] = b * 17;
            const int shift = 28 - 8 * c;
            high |= std::uint32_t(a) << shift;
            high |= std::uint32_t(b) << (shift - 4);
        }
    }
    std::uint32_t low = 0;
    const int table0 = EtcHalf(block, kHalfPixels[flip][0], base[0], &low);
    const int table1 = EtcHalf(block, kHalfPixels[flip][1], base[1], &low);
    high |= std::uint32_t(table0) << 5 | std::uint32_t(table1) << 2 | std::uint32_t(flip);
    for (int k = 0; k < 4; ++k) {
        out[k] = std::uint8_t(high >> (24 - 8 * k));
        out[4 + k] = std::uint8_t(low >> (24 - 8 * k));
    }
}

template <typename BlockEncoder>
Result EncodeBlocks(Format format, int width, int height, std::span<const std::uint8_t> rgba,
                    std::span<std::uint8_t> out, BlockEncoder encodeBlock) {
    if (Result check = CheckSizes(format, width, height, rgba, out); !check) return check;
    const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    std::uint8_t* dst = out.data();
    Block block;
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx, dst += 8) {
            LoadBlock(rgba.data(), width, height, bx, by, &block);
            encodeBlock(block, dst);
        }
    return {};
}

}  // namespace

Result EncodeDxt1Fast(int width, int height, std::span<const std::uint8_t> rgba, std::span<std::uint8_t> out) {
    return EncodeBlocks(Format::DXT1, width, height, rgba, out, EncodeDxt1Block);
}

Result EncodeEtc1Fast(int width, int height, std::span<const std::uint8_t> rgba, std::span<std::uint8_t> out) {
    return EncodeBlocks(Format::ETC_RGB4, width, height, rgba, out, EncodeEtc1Block);
}

}  // namespace texture
