// The real-time DXT1 and ETC1 encoders. Blocks of a block row are encoded side by
// side, one block per lane of every loop: the per-pixel work is then the same operation
// over 8 or 16 16-bit lanes, which compilers turn into SIMD on any target (one block at a
// time, the reductions over 16 pixels cost more than the arithmetic). Per-block choices
// (flip, mode, table) are lane loops with selects too; only the refit's division, the
// clamped ETC1 halves and the writing of the bytes are scalar steps per lane.
#include "platform/texture/fast_block_encoder.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/texture/texture_format.h"

namespace texture {
namespace {

// Blocks side by side: 8 for ETC1, 16 for DXT1 (measured with AVX2: 16 lanes cut DXT1's
// time by a quarter, ETC1's grew by a third, its per-block arrays then outgrowing the
// registers).
constexpr int kLanes = 8;
constexpr int kDxt1Lanes = 16;

using Lane16 = std::int16_t[kLanes];
using Lane32 = std::int32_t[kLanes];
using DxtLane16 = std::int16_t[kDxt1Lanes];
using DxtLane32 = std::int32_t[kDxt1Lanes];

// The blocks' pixels by channel: r[i][lane] is pixel i (row-major, y * 4 + x) of the
// lane's block. 16-bit lanes: products widen to 32 bits in one step, which every SIMD set
// has (32-bit multiplies would need SSE4.1 on x86).
template <int L>
struct GroupOf {
    static constexpr int kLaneCount = L;
    std::int16_t r[16][L], g[16][L], b[16][L];
};
using Group = GroupOf<kLanes>;
using Dxt1Group = GroupOf<kDxt1Lanes>;

// Loads blocks bx0 .. bx0 + L - 1 of block row by; lanes past the row repeat its last block,
// and pixels past the image repeat its last row and column.
template <int L>
void LoadGroup(const std::uint8_t* rgba, int width, int height, int bx0, int by, int blocksWide, GroupOf<L>* group) {
    for (int lane = 0; lane < L; ++lane) {
        const int bx = std::min(bx0 + lane, blocksWide - 1);
        const bool inside = bx * 4 + 4 <= width && by * 4 + 4 <= height;
        for (int y = 0; y < 4; ++y) {
            const int sy = inside ? by * 4 + y : std::min(by * 4 + y, height - 1);
            const std::uint8_t* row = rgba + std::size_t(sy) * std::size_t(width) * 4;
            for (int x = 0; x < 4; ++x) {
                const int sx = inside ? bx * 4 + x : std::min(bx * 4 + x, width - 1);
                const std::uint8_t* p = row + std::size_t(sx) * 4;
                group->r[y * 4 + x][lane] = p[0];
                group->g[y * 4 + x][lane] = p[1];
                group->b[y * 4 + x][lane] = p[2];
            }
        }
    }
}

// ---- YUV 4:2:0 planes ----

// Full-range BT.709 chroma to RGB offsets, 16-bit fixed point: R = Y + 2 (1 - Kr) V,
// B = Y + 2 (1 - Kb) U, G = Y - (2 Kb (1 - Kb) U + 2 Kr (1 - Kr) V) / Kg, U and V centred.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1.0 - kKr - kKb;
constexpr std::int32_t Fixed(double c) { return std::int32_t(c * 65536.0 + 0.5); }
constexpr std::int32_t kRv = Fixed(2 * (1 - kKr)), kBu = Fixed(2 * (1 - kKb)), kGu = Fixed(2 * kKb * (1 - kKb) / kKg),
                       kGv = Fixed(2 * kKr * (1 - kKr) / kKg);
constexpr std::int32_t kHalf = 1 << 15;

// Quadrant of pixel i (row-major): 0 top left, 1 top right, 2 bottom left, 3 bottom right;
// under 4:2:0 each quadrant of a block is one chroma sample.
constexpr int QuadrantOf(int i) { return ((i >> 3) << 1) | ((i & 3) >> 1); }

// Loads blocks bx0 .. bx0 + L - 1 of block row by as RGB, converting each chroma sample once
// and adding it to the four luma samples it covers; lanes past the row and pixels past the
// picture repeat as LoadGroup's do.
template <int L>
void LoadGroupYuv(const Yuv420Planes& planes, int width, int height, int bx0, int by, int blocksWide,
                  GroupOf<L>* group) {
    std::int16_t luma[16][L];
    std::int32_t u[4][L], v[4][L];
    for (int lane = 0; lane < L; ++lane) {
        const int bx = std::min(bx0 + lane, blocksWide - 1);
        const bool inside = bx * 4 + 4 <= width && by * 4 + 4 <= height;
        for (int y = 0; y < 4; ++y) {
            const int sy = inside ? by * 4 + y : std::min(by * 4 + y, height - 1);
            const std::uint8_t* row = planes.y.data() + std::size_t(sy) * std::size_t(planes.yStride);
            for (int x = 0; x < 4; ++x) {
                const int sx = inside ? bx * 4 + x : std::min(bx * 4 + x, width - 1);
                luma[y * 4 + x][lane] = row[sx];
            }
        }
        for (int q = 0; q < 4; ++q) {
            // The quadrant's pixels (clamped to the picture) share one chroma sample.
            const int cy = std::min(by * 4 + 2 * (q >> 1), height - 1) >> 1;
            const int cx = std::min(bx * 4 + 2 * (q & 1), width - 1) >> 1;
            u[q][lane] = planes.u[std::size_t(cy) * std::size_t(planes.uStride) + std::size_t(cx)] - 128;
            v[q][lane] = planes.v[std::size_t(cy) * std::size_t(planes.vStride) + std::size_t(cx)] - 128;
        }
    }
    std::int16_t dr[4][L], dg[4][L], db[4][L];
    for (int q = 0; q < 4; ++q)
        for (int l = 0; l < L; ++l) {
            dr[q][l] = std::int16_t((kRv * v[q][l] + kHalf) >> 16);
            dg[q][l] = std::int16_t((kHalf - kGu * u[q][l] - kGv * v[q][l]) >> 16);
            db[q][l] = std::int16_t((kBu * u[q][l] + kHalf) >> 16);
        }
    auto clamp8 = [](int value) { return std::int16_t(std::clamp(value, 0, 255)); };
    for (int i = 0; i < 16; ++i) {
        const int q = QuadrantOf(i);
        for (int l = 0; l < L; ++l) {
            group->r[i][l] = clamp8(luma[i][l] + dr[q][l]);
            group->g[i][l] = clamp8(luma[i][l] + dg[q][l]);
            group->b[i][l] = clamp8(luma[i][l] + db[q][l]);
        }
    }
}

Result CheckYuvSizes(Format format, int width, int height, const Yuv420Planes& planes, std::span<std::uint8_t> out) {
    auto what = [&] {
        return std::string(FormatName(format)) + " " + std::to_string(width) + "x" + std::to_string(height);
    };
    const std::optional<std::size_t> bytes = ByteSize(format, width, height);
    if (!bytes || width > kMaxSide || height > kMaxSide)
        return Fail(Error::BadSize, what() + " is not an image size (sides 0 to " + std::to_string(kMaxSide) + ")");
    if (out.size() != *bytes)
        return Fail(Error::OutputSize,
                    what() + " takes " + std::to_string(*bytes) + " bytes, output holds " + std::to_string(out.size()));
    if (width == 0 || height == 0) return {};
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    struct Plane {
        const char* name;
        std::span<const std::uint8_t> bytes;
        int stride, samples, rows;
    };
    const Plane all[3] = {{"luma", planes.y, planes.yStride, width, height},
                          {"u", planes.u, planes.uStride, chromaWidth, chromaHeight},
                          {"v", planes.v, planes.vStride, chromaWidth, chromaHeight}};
    for (const Plane& p : all) {
        if (p.stride < p.samples)
            return Fail(Error::InputSize, what() + ": the " + p.name + " plane's stride " + std::to_string(p.stride) +
                                              " is below its row of " + std::to_string(p.samples));
        const std::size_t need = std::size_t(p.stride) * std::size_t(p.rows - 1) + std::size_t(p.samples);
        if (p.bytes.size() < need)
            return Fail(Error::InputSize, what() + ": the " + p.name + " plane takes " + std::to_string(need) +
                                              " bytes, got " + std::to_string(p.bytes.size()));
    }
    return {};
}

Result CheckSizes(Format format, int width, int height, std::span<const std::uint8_t> rgba,
                  std::span<std::uint8_t> out) {
    auto what = [&] {
        return std::string(FormatName(format)) + " " + std::to_string(width) + "x" + std::to_string(height);
    };
    const std::optional<std::size_t> bytes = ByteSize(format, width, height);
    if (!bytes || width > kMaxSide || height > kMaxSide)
        return Fail(Error::BadSize, what() + " is not an image size (sides 0 to " + std::to_string(kMaxSide) + ")");
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (rgba.size() % 4 != 0 || rgba.size() / 4 != pixels)
        return Fail(Error::InputSize, what() + " takes " + std::to_string(pixels * 4) + " bytes of RGBA, got " +
                                          std::to_string(rgba.size()));
    if (out.size() != *bytes)
        return Fail(Error::OutputSize,
                    what() + " takes " + std::to_string(*bytes) + " bytes, output holds " + std::to_string(out.size()));
    return {};
}

// ---- DXT1 ----

int To5(int v) { return (v * 31 + 127) / 255; }
int To6(int v) { return (v * 63 + 127) / 255; }
int From5(int v) { return (v << 3) | (v >> 2); }
int From6(int v) { return (v << 2) | (v >> 4); }

// One way to code each lane's block: 565 endpoints (v0 > v1 for the four-colour mode,
// or equal for one colour) and each pixel's position 0..3 on the line from c0 to c1.
struct Dxt1Candidates {
    std::uint16_t v0[kDxt1Lanes], v1[kDxt1Lanes];
    std::int16_t q[16][kDxt1Lanes];
    DxtLane32 error;  // 9 x the block's squared error, taking the palette as exact thirds
};

// Endpoints per lane, 0..255 per channel.
struct Endpoints {
    DxtLane16 r0, g0, b0, r1, g1, b1;
};

// Quantises the endpoints, orders them and places every pixel by projection on the line.
void Dxt1Place(const Dxt1Group& group, const Endpoints& e, Dxt1Candidates* out) {
    DxtLane16 c0r, c0g, c0b, dr, dg, db;
    DxtLane32 dd;
    for (int l = 0; l < kDxt1Lanes; ++l) {
        std::uint16_t v0 = std::uint16_t((To5(e.r0[l]) << 11) | (To6(e.g0[l]) << 5) | To5(e.b0[l]));
        std::uint16_t v1 = std::uint16_t((To5(e.r1[l]) << 11) | (To6(e.g1[l]) << 5) | To5(e.b1[l]));
        if (v0 < v1) std::swap(v0, v1);
        out->v0[l] = v0;
        out->v1[l] = v1;
        c0r[l] = std::int16_t(From5(v0 >> 11));
        c0g[l] = std::int16_t(From6((v0 >> 5) & 63));
        c0b[l] = std::int16_t(From5(v0 & 31));
        dr[l] = std::int16_t(From5(v1 >> 11) - c0r[l]);
        dg[l] = std::int16_t(From6((v1 >> 5) & 63) - c0g[l]);
        db[l] = std::int16_t(From5(v1 & 31) - c0b[l]);
        dd[l] = dr[l] * dr[l] + dg[l] * dg[l] + db[l] * db[l];  // 0 for one colour: all on c0
        out->error[l] = 0;
    }
    for (int i = 0; i < 16; ++i)
        for (int l = 0; l < kDxt1Lanes; ++l) {
            const std::int16_t pr = std::int16_t(group.r[i][l] - c0r[l]), pg = std::int16_t(group.g[i][l] - c0g[l]),
                               pb = std::int16_t(group.b[i][l] - c0b[l]);
            // 6t against dd, 3dd, 5dd: rounds 3t/dd to the nearest palette position.
            const std::int32_t t6 =
                6 * (std::int32_t(pr) * dr[l] + std::int32_t(pg) * dg[l] + std::int32_t(pb) * db[l]);
            const std::int16_t q = std::int16_t((t6 > dd[l]) + (t6 > 3 * dd[l]) + (t6 > 5 * dd[l]));
            out->q[i][l] = q;
            const std::int16_t er = std::int16_t(3 * pr - q * dr[l]), eg = std::int16_t(3 * pg - q * dg[l]),
                               eb = std::int16_t(3 * pb - q * db[l]);
            out->error[l] += std::int32_t(er) * er + std::int32_t(eg) * eg + std::int32_t(eb) * eb;
        }
}

// Least-squares endpoints for the candidates' positions (each pixel as
// ((3 - q) c0 + q c1) / 3). A lane whose positions leave them undetermined (all on one
// end) keeps its endpoints from `fallback`.
void Dxt1Refit(const Dxt1Group& group, const Dxt1Candidates& from, const Endpoints& fallback, Endpoints* out) {
    DxtLane32 aa{}, bb{}, ab{}, ar{}, ag{}, ab_{}, br{}, bg{}, bb_{};
    for (int i = 0; i < 16; ++i)
        for (int l = 0; l < kDxt1Lanes; ++l) {
            const std::int16_t b = from.q[i][l], a = std::int16_t(3 - b);
            aa[l] += a * a;
            bb[l] += b * b;
            ab[l] += a * b;
            ar[l] += std::int32_t(a) * group.r[i][l];
            ag[l] += std::int32_t(a) * group.g[i][l];
            ab_[l] += std::int32_t(a) * group.b[i][l];
            br[l] += std::int32_t(b) * group.r[i][l];
            bg[l] += std::int32_t(b) * group.g[i][l];
            bb_[l] += std::int32_t(b) * group.b[i][l];
        }
    auto level = [](float v) { return std::int16_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    for (int l = 0; l < kDxt1Lanes; ++l) {
        const float det = float(aa[l]) * float(bb[l]) - float(ab[l]) * float(ab[l]);
        if (det == 0) {
            out->r0[l] = fallback.r0[l], out->g0[l] = fallback.g0[l], out->b0[l] = fallback.b0[l];
            out->r1[l] = fallback.r1[l], out->g1[l] = fallback.g1[l], out->b1[l] = fallback.b1[l];
            continue;
        }
        const float s = 3.0f / det, A = float(aa[l]), B = float(bb[l]), C = float(ab[l]);
        out->r0[l] = level((float(ar[l]) * B - float(br[l]) * C) * s);
        out->g0[l] = level((float(ag[l]) * B - float(bg[l]) * C) * s);
        out->b0[l] = level((float(ab_[l]) * B - float(bb_[l]) * C) * s);
        out->r1[l] = level((float(br[l]) * A - float(ar[l]) * C) * s);
        out->g1[l] = level((float(bg[l]) * A - float(ag[l]) * C) * s);
        out->b1[l] = level((float(bb_[l]) * A - float(ab_[l]) * C) * s);
    }
}

void Dxt1Write(const Dxt1Candidates& c, int lane, std::uint8_t* out) {
    // Palette position along the line (0 = c0, 3 = c1) to the DXT1 index.
    static constexpr std::uint32_t kIndexOf[4] = {0, 2, 3, 1};
    std::uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) indices |= kIndexOf[c.q[i][lane]] << (2 * i);
    out[0] = std::uint8_t(c.v0[lane]);
    out[1] = std::uint8_t(c.v0[lane] >> 8);
    out[2] = std::uint8_t(c.v1[lane]);
    out[3] = std::uint8_t(c.v1[lane] >> 8);
    for (int k = 0; k < 4; ++k) out[4 + k] = std::uint8_t(indices >> (8 * k));
}

// Endpoints from each block's colour bounding box, inset by a sixteenth, its diagonal
// turned to follow the colours' correlation; then one refit, kept where it is closer.
void EncodeDxt1Group(const Dxt1Group& group, int lanes, std::uint8_t* out) {
    DxtLane16 lo[3], hi[3];
    for (int l = 0; l < kDxt1Lanes; ++l)
        for (int c = 0; c < 3; ++c) lo[c][l] = 255, hi[c][l] = 0;
    for (int i = 0; i < 16; ++i)
        for (int l = 0; l < kDxt1Lanes; ++l) {
            lo[0][l] = std::min(lo[0][l], group.r[i][l]);
            hi[0][l] = std::max(hi[0][l], group.r[i][l]);
            lo[1][l] = std::min(lo[1][l], group.g[i][l]);
            hi[1][l] = std::max(hi[1][l], group.g[i][l]);
            lo[2][l] = std::min(lo[2][l], group.b[i][l]);
            hi[2][l] = std::max(hi[2][l], group.b[i][l]);
        }
    // Covariances of the channel pairs about the box centre (each 16 x 510 x 510 at most).
    DxtLane16 mr, mg, mb;
    for (int l = 0; l < kDxt1Lanes; ++l) {
        mr[l] = std::int16_t(lo[0][l] + hi[0][l]);
        mg[l] = std::int16_t(lo[1][l] + hi[1][l]);
        mb[l] = std::int16_t(lo[2][l] + hi[2][l]);
    }
    DxtLane32 rg{}, rb{}, gb{};
    for (int i = 0; i < 16; ++i)
        for (int l = 0; l < kDxt1Lanes; ++l) {
            const std::int16_t r = std::int16_t(2 * group.r[i][l] - mr[l]), g = std::int16_t(2 * group.g[i][l] - mg[l]),
                               b = std::int16_t(2 * group.b[i][l] - mb[l]);
            rg[l] += std::int32_t(r) * g;
            rb[l] += std::int32_t(r) * b;
            gb[l] += std::int32_t(g) * b;
        }
    Endpoints box;
    for (int l = 0; l < kDxt1Lanes; ++l) {
        int e0[3], e1[3];
        for (int c = 0; c < 3; ++c) {
            const int inset = (hi[c][l] - lo[c][l]) >> 4;
            e0[c] = hi[c][l] - inset;
            e1[c] = lo[c][l] + inset;
        }
        // The box's main diagonal runs from lo to hi; a channel that falls while the widest
        // one rises takes the other diagonal (its ends swapped).
        const int range[3] = {hi[0][l] - lo[0][l], hi[1][l] - lo[1][l], hi[2][l] - lo[2][l]};
        const int widest = range[1] > range[0] ? (range[2] > range[1] ? 2 : 1) : (range[2] > range[0] ? 2 : 0);
        const std::int32_t withWidest[3][3] = {{0, rg[l], rb[l]}, {rg[l], 0, gb[l]}, {rb[l], gb[l], 0}};
        for (int c = 0; c < 3; ++c)
            if (c != widest && withWidest[widest][c] < 0) std::swap(e0[c], e1[c]);
        box.r0[l] = std::int16_t(e0[0]), box.g0[l] = std::int16_t(e0[1]), box.b0[l] = std::int16_t(e0[2]);
        box.r1[l] = std::int16_t(e1[0]), box.g1[l] = std::int16_t(e1[1]), box.b1[l] = std::int16_t(e1[2]);
    }
    Dxt1Candidates first, refit;
    Dxt1Place(group, box, &first);
    Endpoints fitted;
    Dxt1Refit(group, first, box, &fitted);
    Dxt1Place(group, fitted, &refit);
    for (int l = 0; l < lanes; ++l) Dxt1Write(refit.error[l] < first.error[l] ? refit : first, l, out + 8 * l);
}

// ---- ETC1 ----

constexpr int kEtcTables[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

// The mean of eight levels (their sum, 0 .. 2040) on the scale 0 .. `scale` (15 or 31),
// rounded: (sum * scale + 1020) / 2040, the division as a multiply and shift, which
// lane loops vectorise (exact for every sum, checked below).
constexpr std::int32_t MeanLevel(std::int32_t sum, std::int32_t scale) {
    return ((sum * scale + 4 * 255) * 32897) >> 26;
}
constexpr bool MeanLevelExact() {
    for (std::int32_t sum = 0; sum <= 8 * 255; ++sum)
        for (std::int32_t scale : {15, 31})
            if (MeanLevel(sum, scale) != (sum * scale + 4 * 255) / (8 * 255)) return false;
    return true;
}
static_assert(MeanLevelExact());

// Half of pixel i (row-major) under each flip: flip 0 splits left | right, flip 1 top / bottom.
constexpr int HalfOf(int i, int flip) { return flip ? (i >> 3) : ((i & 3) >> 1); }

// Per block: the flip whose halves vary least about their means; each half's base its
// mean (differential mode when the bases are close enough, else individual); per half the
// modifier table nearest to the pixels' luminance offsets. A modifier adds the same value
// to all three channels, so for one pixel the best modifier is the one nearest a third of
// its summed offset from the base, whatever the table (channel clamping aside, which the
// final choice per pixel takes into account where it can happen).
void EncodeEtc1Group(const Group& group, int lanes, std::uint8_t* out) {
    // Sums per quadrant (0 top left, 1 top right, 2 bottom left, 3 bottom right).
    Lane32 sum[4][3]{}, sumSq[4]{};
    Lane16 pixelSum[16];
    for (int i = 0; i < 16; ++i) {
        const int quadrant = ((i >> 3) << 1) | ((i & 3) >> 1);
        for (int l = 0; l < kLanes; ++l) {
            const std::int16_t r = group.r[i][l], g = group.g[i][l], b = group.b[i][l];
            sum[quadrant][0][l] += r;
            sum[quadrant][1][l] += g;
            sum[quadrant][2][l] += b;
            sumSq[quadrant][l] += std::int32_t(r) * r + std::int32_t(g) * g + std::int32_t(b) * b;
            pixelSum[i][l] = std::int16_t(r + g + b);
        }
    }
    // Halves' sums for both flips ([flip][half]: flip 0 the quadrants 0+2 | 1+3, flip 1
    // the quadrants 0+1 / 2+3) and 8 x each half's variance summed over the channels.
    // Every step below is a loop over the lanes, with selects in place of branches.
    static constexpr int kQuadrants[2][2][2] = {{{0, 2}, {1, 3}}, {{0, 1}, {2, 3}}};
    Lane32 halfSum[2][2][3], spread[2][2];
    for (int f = 0; f < 2; ++f)
        for (int h = 0; h < 2; ++h) {
            const int qa = kQuadrants[f][h][0], qb = kQuadrants[f][h][1];
            for (int l = 0; l < kLanes; ++l) {
                std::int32_t squares = 0;
                for (int c = 0; c < 3; ++c) {
                    halfSum[f][h][c][l] = sum[qa][c][l] + sum[qb][c][l];
                    squares += halfSum[f][h][c][l] * halfSum[f][h][c][l];
                }
                spread[f][h][l] = 8 * (sumSq[qa][l] + sumSq[qb][l]) - squares;
            }
        }
    Lane16 flipOf, baseSum[2];
    Lane32 baseOf[2][3];  // [half][channel], 0..255
    std::uint32_t high[kLanes];
    for (int l = 0; l < kLanes; ++l)
        flipOf[l] = std::int16_t(spread[1][0][l] + spread[1][1][l] < spread[0][0][l] + spread[0][1][l] ? 1 : 0);
    Lane32 chosen[2][3];
    for (int h = 0; h < 2; ++h)
        for (int c = 0; c < 3; ++c)
            for (int l = 0; l < kLanes; ++l) chosen[h][c][l] = flipOf[l] ? halfSum[1][h][c][l] : halfSum[0][h][c][l];
    // Differential mode (5-bit bases, the second within -4 .. 3 of the first) when the
    // means allow it, else individual 4-bit bases.
    Lane32 q5[2][3], q4[2][3];
    std::int32_t differential[kLanes];
    for (int l = 0; l < kLanes; ++l) differential[l] = 1;
    for (int c = 0; c < 3; ++c)
        for (int l = 0; l < kLanes; ++l) {
            for (int h = 0; h < 2; ++h) {
                q5[h][c][l] = MeanLevel(chosen[h][c][l], 31);
                q4[h][c][l] = MeanLevel(chosen[h][c][l], 15);
            }
            const std::int32_t d = q5[1][c][l] - q5[0][c][l];
            differential[l] &= d >= -4 && d <= 3;
        }
    for (int l = 0; l < kLanes; ++l) high[l] = std::uint32_t(flipOf[l]) | (differential[l] ? 2u : 0u);
    for (int c = 0; c < 3; ++c)
        for (int l = 0; l < kLanes; ++l) {
            const std::uint32_t a5 = std::uint32_t(q5[0][c][l]), b5 = std::uint32_t(q5[1][c][l]);
            const std::uint32_t a4 = std::uint32_t(q4[0][c][l]), b4 = std::uint32_t(q4[1][c][l]);
            const int shift5 = 27 - 8 * c, shift4 = 28 - 8 * c;
            const std::uint32_t word5 = a5 << shift5 | ((b5 - a5) & 7) << (shift5 - 3);
            const std::uint32_t word4 = a4 << shift4 | b4 << (shift4 - 4);
            high[l] |= differential[l] ? word5 : word4;
            baseOf[0][c][l] = differential[l] ? std::int32_t(a5 << 3 | a5 >> 2) : std::int32_t(a4 * 17);
            baseOf[1][c][l] = differential[l] ? std::int32_t(b5 << 3 | b5 >> 2) : std::int32_t(b4 * 17);
        }
    for (int h = 0; h < 2; ++h)
        for (int l = 0; l < kLanes; ++l)
            baseSum[h][l] = std::int16_t(baseOf[h][0][l] + baseOf[h][1][l] + baseOf[h][2][l]);
    // Each pixel's summed offset from its half's base, as a magnitude and a sign.
    Lane16 magnitude[16], inHalf1[16];
    for (int i = 0; i < 16; ++i)
        for (int l = 0; l < kLanes; ++l) {
            const std::int16_t half = std::int16_t(flipOf[l] ? HalfOf(i, 1) : HalfOf(i, 0));
            const std::int16_t offset = std::int16_t(pixelSum[i][l] - (half ? baseSum[1][l] : baseSum[0][l]));
            inHalf1[i][l] = half;
            magnitude[i][l] = std::int16_t(offset < 0 ? -offset : offset);
            pixelSum[i][l] = std::int16_t(offset < 0 ? 1 : 0);  // from here on: the sign
        }
    // Each half's eight magnitudes side by side (pixel k of half h under the lane's flip),
    // both halves of all lanes in one row per k: the table search below then runs over
    // 2 x kLanes 16-bit values with no select per pixel.
    std::int16_t halfMagnitude[8][2 * kLanes];
    for (int k = 0; k < 8; ++k)
        for (int h = 0; h < 2; ++h) {
            // Pixel k of half h: left | right columns under flip 0, top / bottom rows under flip 1.
            const int byColumns = (k >> 1) * 4 + 2 * h + (k & 1), byRows = 8 * h + k;
            for (int l = 0; l < kLanes; ++l)
                halfMagnitude[k][h * kLanes + l] = flipOf[l] ? magnitude[byRows][l] : magnitude[byColumns][l];
        }
    // Error of every table for both halves: [table][half * kLanes + lane]. Each pixel takes
    // the nearer magnitude: 16-bit differences, their absolute values and minimum (each
    // step one SIMD operation on 16-bit lanes), then the square.
    std::int32_t tableErrors[8][2 * kLanes]{};
    for (int t = 0; t < 8; ++t) {
        const std::int16_t small = std::int16_t(3 * kEtcTables[t][0]), large = std::int16_t(3 * kEtcTables[t][1]);
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 2 * kLanes; ++j) {
                const std::int16_t m = halfMagnitude[k][j];
                const std::int16_t toSmall = std::int16_t(m - small), toLarge = std::int16_t(m - large);
                const std::int16_t d = std::min(std::int16_t(toSmall < 0 ? -toSmall : toSmall),
                                                std::int16_t(toLarge < 0 ? -toLarge : toLarge));
                tableErrors[t][j] += std::int32_t(d) * d;
            }
    }
    // Per lane and half: the table with the least error, its modifiers, the threshold
    // between the small and the large one, and whether a channel of the base may clamp.
    Lane32 table[2];
    Lane16 threshold[2], smallOf[2], largeOf[2], clamps[2];
    for (int h = 0; h < 2; ++h)
        for (int l = 0; l < kLanes; ++l) {
            std::int32_t best = 0, bestError = tableErrors[0][h * kLanes + l];
            for (int t = 1; t < 8; ++t) {
                const std::int32_t e = tableErrors[t][h * kLanes + l];
                best = e < bestError ? t : best;
                bestError = e < bestError ? e : bestError;
            }
            table[h][l] = best;
        }
    for (int h = 0; h < 2; ++h)
        for (int l = 0; l < kLanes; ++l) {
            const int best = table[h][l];
            smallOf[h][l] = std::int16_t(kEtcTables[best][0]);
            largeOf[h][l] = std::int16_t(kEtcTables[best][1]);
            threshold[h][l] = std::int16_t(3 * (smallOf[h][l] + largeOf[h][l]));
            const std::int32_t lowest = std::min({baseOf[h][0][l], baseOf[h][1][l], baseOf[h][2][l]});
            const std::int32_t highest = std::max({baseOf[h][0][l], baseOf[h][1][l], baseOf[h][2][l]});
            clamps[h][l] = std::int16_t(lowest - largeOf[h][l] < 0 || highest + largeOf[h][l] > 255);
        }
    // Modifier codes per pixel: bit 0 the large magnitude, bit 1 the negative sign.
    std::int16_t code[16][kLanes];
    for (int i = 0; i < 16; ++i)
        for (int l = 0; l < kLanes; ++l) {
            const std::int16_t limit = inHalf1[i][l] ? threshold[1][l] : threshold[0][l];
            code[i][l] = std::int16_t((2 * magnitude[i][l] < limit ? 0 : 1) | (pixelSum[i][l] << 1));
        }
    bool anyClamps = false;
    for (int l = 0; l < kLanes; ++l) anyClamps |= (clamps[0][l] | clamps[1][l]) != 0;
    if (anyClamps) {
        // A channel may clamp, as a decoder clamps it: in such a half take the modifier
        // that really comes closest (a block near black or white shows its colour). Near
        // black is common (an atlas's unused space), so this too runs over the lanes.
        auto channelError = [](std::int32_t pixel, std::int32_t base, std::int32_t modifier) {
            const std::int32_t d = pixel - std::clamp(base + modifier, 0, 255);
            return d * d;
        };
        for (int i = 0; i < 16; ++i)
            for (int l = 0; l < kLanes; ++l) {
                const int h = inHalf1[i][l];
                const std::int32_t br = h ? baseOf[1][0][l] : baseOf[0][0][l];
                const std::int32_t bg = h ? baseOf[1][1][l] : baseOf[0][1][l];
                const std::int32_t bb = h ? baseOf[1][2][l] : baseOf[0][2][l];
                const std::int32_t small = h ? smallOf[1][l] : smallOf[0][l];
                const std::int32_t large = h ? largeOf[1][l] : largeOf[0][l];
                const std::int32_t r = group.r[i][l], g = group.g[i][l], b = group.b[i][l];
                std::int32_t best = 0, bestError = 0;
                for (std::int32_t m = 0; m < 4; ++m) {
                    const std::int32_t modifier = (m & 1 ? large : small) * (m & 2 ? -1 : 1);
                    const std::int32_t e =
                        channelError(r, br, modifier) + channelError(g, bg, modifier) + channelError(b, bb, modifier);
                    const bool closer = m == 0 || e < bestError;
                    best = closer ? m : best;
                    bestError = closer ? e : bestError;
                }
                const bool clamped = (h ? clamps[1][l] : clamps[0][l]) != 0;
                code[i][l] = clamped ? std::int16_t(best) : code[i][l];
            }
    }
    // Packed into the low word: ETC1 numbers pixels column by column.
    std::uint32_t lowWord[kLanes]{};
    for (int i = 0; i < 16; ++i) {
        const int bit = (i & 3) * 4 + (i >> 2);
        for (int l = 0; l < kLanes; ++l) {
            const std::uint32_t c = std::uint32_t(code[i][l]);
            lowWord[l] |= (c & 1) << bit | (c >> 1) << (bit + 16);
        }
    }
    for (int l = 0; l < lanes; ++l) {
        const std::uint32_t low = lowWord[l];
        const std::uint32_t word = high[l] | std::uint32_t(table[0][l]) << 5 | std::uint32_t(table[1][l]) << 2;
        std::uint8_t* block = out + 8 * l;
        for (int k = 0; k < 4; ++k) {
            block[k] = std::uint8_t(word >> (24 - 8 * k));
            block[4 + k] = std::uint8_t(low >> (24 - 8 * k));
        }
    }
}

// Source: the RGBA picture or the YUV planes.
template <int L>
inline void Load(const std::uint8_t* rgba, int width, int height, int bx0, int by, int blocksWide, GroupOf<L>* group) {
    LoadGroup(rgba, width, height, bx0, by, blocksWide, group);
}
template <int L>
inline void Load(const Yuv420Planes* planes, int width, int height, int bx0, int by, int blocksWide,
                 GroupOf<L>* group) {
    LoadGroupYuv(*planes, width, height, bx0, by, blocksWide, group);
}

template <typename GroupType, void (*EncodeGroup)(const GroupType&, int, std::uint8_t*), typename Source>
inline void EncodeRows(Source source, int width, int height, std::uint8_t* out) {
    constexpr int L = GroupType::kLaneCount;
    const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    GroupType group;
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; bx += L) {
            Load(source, width, height, bx, by, blocksWide, &group);
            const int lanes = std::min(L, blocksWide - bx);
            EncodeGroup(group, lanes, out + (std::size_t(by) * std::size_t(blocksWide) + std::size_t(bx)) * 8);
        }
}

// On x86-64 the loops are built twice, for the baseline SSE2 and for AVX2 (whose 16-lane
// and 32-bit multiplies measured 28 % fewer instructions), and the loader picks one for
// the machine. Not under the sanitizers, whose run-time does not take the resolver.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer) || __has_feature(thread_sanitizer)
#define TEXTURE_NO_CLONES
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TEXTURE_NO_CLONES
#endif
#if defined(__x86_64__) && defined(__clang__) && !defined(TEXTURE_NO_CLONES)
#define TEXTURE_LANE_LOOPS __attribute__((target_clones("avx2", "default")))  // clang refuses flatten here
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(TEXTURE_NO_CLONES)
#define TEXTURE_LANE_LOOPS __attribute__((target_clones("avx2", "default"), flatten))
#else
#define TEXTURE_LANE_LOOPS __attribute__((flatten))
#endif

TEXTURE_LANE_LOOPS void EncodeDxt1Rows(const std::uint8_t* rgba, int width, int height, std::uint8_t* out) {
    EncodeRows<Dxt1Group, EncodeDxt1Group>(rgba, width, height, out);
}

TEXTURE_LANE_LOOPS void EncodeEtc1Rows(const std::uint8_t* rgba, int width, int height, std::uint8_t* out) {
    EncodeRows<Group, EncodeEtc1Group>(rgba, width, height, out);
}

TEXTURE_LANE_LOOPS void EncodeDxt1RowsYuv(const Yuv420Planes* planes, int width, int height, std::uint8_t* out) {
    EncodeRows<Dxt1Group, EncodeDxt1Group>(planes, width, height, out);
}

TEXTURE_LANE_LOOPS void EncodeEtc1RowsYuv(const Yuv420Planes* planes, int width, int height, std::uint8_t* out) {
    EncodeRows<Group, EncodeEtc1Group>(planes, width, height, out);
}

}  // namespace

Result EncodeDxt1Fast(int width, int height, std::span<const std::uint8_t> rgba, std::span<std::uint8_t> out) {
    if (Result check = CheckSizes(Format::DXT1, width, height, rgba, out); !check) return check;
    EncodeDxt1Rows(rgba.data(), width, height, out.data());
    return {};
}

Result EncodeEtc1Fast(int width, int height, std::span<const std::uint8_t> rgba, std::span<std::uint8_t> out) {
    if (Result check = CheckSizes(Format::ETC_RGB4, width, height, rgba, out); !check) return check;
    EncodeEtc1Rows(rgba.data(), width, height, out.data());
    return {};
}

Rgb8 Yuv709ToRgb(int y, int u, int v) {
    u -= 128;
    v -= 128;
    auto clamp8 = [](int value) { return std::uint8_t(std::clamp(value, 0, 255)); };
    return {clamp8(y + ((kRv * v + kHalf) >> 16)), clamp8(y + ((kHalf - kGu * u - kGv * v) >> 16)),
            clamp8(y + ((kBu * u + kHalf) >> 16))};
}

Result EncodeDxt1FastFromYuv420(int width, int height, const Yuv420Planes& planes, std::span<std::uint8_t> out) {
    if (Result check = CheckYuvSizes(Format::DXT1, width, height, planes, out); !check) return check;
    if (width > 0 && height > 0) EncodeDxt1RowsYuv(&planes, width, height, out.data());
    return {};
}

Result EncodeEtc1FastFromYuv420(int width, int height, const Yuv420Planes& planes, std::span<std::uint8_t> out) {
    if (Result check = CheckYuvSizes(Format::ETC_RGB4, width, height, planes, out); !check) return check;
    if (width > 0 && height > 0) EncodeEtc1RowsYuv(&planes, width, height, out.data());
    return {};
}

}  // namespace texture
