// The real-time DXT1 and ETC1 encoders: integer work per 4x4 block, no search beyond
// one refit (DXT1) and the eight modifier tables (ETC1).
#include "platform/texture/fast_block_encoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/texture/texture_format.h"

namespace texture {
namespace {

// One block's pixels as RGB, row-major (pixel y * 4 + x).
struct Block {
    int r[16], g[16], b[16];
};

// Copies the block at (bx, by) in blocks, repeating the last row and column past an edge.
void LoadBlock(const std::uint8_t* rgba, int width, int height, int bx, int by, Block* block) {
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

// Indices for the four-colour palette of (c0, c1) by projection on the line c0 -> c1,
// and the squared error of the block with them.
std::uint32_t Dxt1Indices(const Block& block, const Endpoint& c0, const Endpoint& c1, int* error) {
    const int dr = c1.r - c0.r, dg = c1.g - c0.g, db = c1.b - c0.b;
    const int dd = dr * dr + dg * dg + db * db;
    // Palette position 0..3 along the line (0 = c0, 3 = c1) to the DXT1 index.
    static constexpr std::uint32_t kIndexOf[4] = {0, 2, 3, 1};
    Endpoint palette[4] = {c0, c1, {(2 * c0.r + c1.r) / 3, (2 * c0.g + c1.g) / 3, (2 * c0.b + c1.b) / 3},
                           {(c0.r + 2 * c1.r) / 3, (c0.g + 2 * c1.g) / 3, (c0.b + 2 * c1.b) / 3}};
    std::uint32_t indices = 0;
    int sum = 0;
    for (int i = 0; i < 16; ++i) {
        int q = 0;
        if (dd > 0) {
            // 6t against dd, 3dd, 5dd: rounds 3t/dd to the nearest palette position.
            const int t6 = 6 * ((block.r[i] - c0.r) * dr + (block.g[i] - c0.g) * dg + (block.b[i] - c0.b) * db);
            q = (t6 > dd) + (t6 > 3 * dd) + (t6 > 5 * dd);
        }
        const std::uint32_t index = kIndexOf[q];
        indices |= index << (2 * i);
        const Endpoint& p = palette[index];
        const int er = block.r[i] - p.r, eg = block.g[i] - p.g, eb = block.b[i] - p.b;
        sum += er * er + eg * eg + eb * eb;
    }
    *error = sum;
    return indices;
}

// Least-squares endpoints for fixed indices (the colours as a0 * c0 + a1 * c1 with the
// palette weights); false when the weights leave them undetermined.
bool Dxt1Refit(const Block& block, std::uint32_t indices, Endpoint* c0, Endpoint* c1) {
    static constexpr float kWeight[4] = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};  // of c0, by index
    float aa = 0, bb = 0, ab = 0, ar = 0, ag = 0, ab_ = 0, br = 0, bg = 0, bb_ = 0;
    for (int i = 0; i < 16; ++i) {
        const float a = kWeight[(indices >> (2 * i)) & 3], b = 1.0f - a;
        aa += a * a;
        bb += b * b;
        ab += a * b;
        ar += a * float(block.r[i]);
        ag += a * float(block.g[i]);
        ab_ += a * float(block.b[i]);
        br += b * float(block.r[i]);
        bg += b * float(block.g[i]);
        bb_ += b * float(block.b[i]);
    }
    const float det = aa * bb - ab * ab;
    if (det < 1e-3f) return false;
    const float inv = 1.0f / det;
    auto clamp = [](float v) { return std::clamp(int(v + 0.5f), 0, 255); };
    *c0 = {clamp((ar * bb - br * ab) * inv), clamp((ag * bb - bg * ab) * inv), clamp((ab_ * bb - bb_ * ab) * inv)};
    *c1 = {clamp((br * aa - ar * ab) * inv), clamp((bg * aa - ag * ab) * inv), clamp((bb_ * aa - ab_ * ab) * inv)};
    return true;
}

// Quantises both endpoints, orders them for the four-colour mode and writes the block;
// returns its error.
int Dxt1Emit(const Block& block, const Endpoint& e0, const Endpoint& e1, std::uint8_t* out) {
    std::uint16_t v0 = Pack565(e0), v1 = Pack565(e1);
    std::uint32_t indices = 0;
    int error = 0;
    if (v0 == v1) {
        // One colour: the three-colour mode with every index on c0 shows it exactly as
        // quantised (index 0 is c0 in both modes).
        const Endpoint c = Unpack565(v0);
        for (int i = 0; i < 16; ++i) {
            const int er = block.r[i] - c.r, eg = block.g[i] - c.g, eb = block.b[i] - c.b;
            error += er * er + eg * eg + eb * eb;
        }
    } else {
        if (v0 < v1) std::swap(v0, v1);
        indices = Dxt1Indices(block, Unpack565(v0), Unpack565(v1), &error);
    }
    out[0] = std::uint8_t(v0);
    out[1] = std::uint8_t(v0 >> 8);
    out[2] = std::uint8_t(v1);
    out[3] = std::uint8_t(v1 >> 8);
    for (int k = 0; k < 4; ++k) out[4 + k] = std::uint8_t(indices >> (8 * k));
    return error;
}

void EncodeDxt1Block(const Block& block, std::uint8_t* out) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    const int* ch[3] = {block.r, block.g, block.b};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 16; ++i) {
            lo[c] = std::min(lo[c], ch[c][i]);
            hi[c] = std::max(hi[c], ch[c][i]);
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
        long covariance = 0;
        for (int i = 0; i < 16; ++i) covariance += long(2 * ch[widest][i] - mid) * long(2 * ch[c][i] - midC);
        if (covariance < 0) std::swap(e0[c], e1[c]);
    }
    Endpoint c0{e0[0], e0[1], e0[2]}, c1{e1[0], e1[1], e1[2]};
    const int first = Dxt1Emit(block, c0, c1, out);
    if (first == 0) return;
    // Refit once from the indices just chosen; keep whichever block is closer.
    const std::uint32_t indices = std::uint32_t(out[4]) | std::uint32_t(out[5]) << 8 | std::uint32_t(out[6]) << 16 |
                            std::uint32_t(out[7]) << 24;
    Endpoint r0, r1;
    if (!Dxt1Refit(block, indices, &r0, &r1)) return;
    std::uint8_t refit[8];
    if (Dxt1Emit(block, r0, r1, refit) < first) std::copy(refit, refit + 8, out);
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
    int bestTable = 0;
    long bestError = -1;
    for (int t = 0; t < 8; ++t) {
        const int small = 3 * kEtcTables[t][0], large = 3 * kEtcTables[t][1];
        const int split = small + large;  // 2 x the midpoint of the two magnitudes
        long error = 0;
        for (int k = 0; k < 8; ++k) {
            const int magnitude = std::abs(offset[k]);
            const int d = magnitude - (2 * magnitude < split ? small : large);
            error += long(d) * long(d);
        }
        if (bestError < 0 || error < bestError) {
            bestError = error;
            bestTable = t;
        }
    }
    // The table's own modifiers per pixel, now with the channels clamped as a decoder
    // clamps them (a block near black or white shows its colour exactly).
    const int modifiers[4] = {kEtcTables[bestTable][0], kEtcTables[bestTable][1], -kEtcTables[bestTable][0],
                              -kEtcTables[bestTable][1]};
    for (int k = 0; k < 8; ++k) {
        const int i = pixels[k];
        std::uint32_t best = 0;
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
