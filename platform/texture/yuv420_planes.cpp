// Planar 4:2:0 to and from RGBA8, in integers (the same bytes on every processor).
#include "platform/texture/yuv420_planes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/texture/fast_block_encoder.h"
#include "platform/texture/texture_format.h"

namespace texture {
namespace {

// Converts between RGBA8 and one buffer holding the Y, U and V planes back to back. Both
// directions first call Check, which tests the sides and buffer lengths and fills Sizes, from
// which the plane pointers and loops follow. Decoding blends four chroma samples for each pixel,
// while encoding computes luma per pixel and then averages chroma over each 2x2 group. No state
// outlives a call.
struct Sizes {
    std::size_t w, h, cw, ch;
};

// The decoding flag only chooses the error code, since the planes are the input one way and the
// output the other. On a bad side *out is left unset, so callers must return before using it.
Result Check(int width, int height, std::size_t planes, std::size_t rgba, bool decoding, Sizes* out) {
    const std::string what = "YUV420 " + std::to_string(width) + "x" + std::to_string(height);
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return Fail(Error::BadSize, what + ": bad size");
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    *out = {w, h, (w + 1) / 2, (h + 1) / 2};
    const std::size_t planeBytes = w * h + 2 * out->cw * out->ch;
    if (planes != planeBytes)
        return Fail(decoding ? Error::InputSize : Error::OutputSize,
                    what + " takes " + std::to_string(planeBytes) + " bytes of planes, got " + std::to_string(planes));
    if (rgba != w * h * 4)
        return Fail(decoding ? Error::OutputSize : Error::InputSize,
                    what + " has " + std::to_string(w * h * 4) + " bytes of RGBA, got " + std::to_string(rgba));
    return {};
}

// BT.709 full range from RGB, rounded: luma and the two colour differences over 2 (1 - K).
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1 - kKr - kKb;
constexpr int Fixed(double v) { return int(v * 65536 + (v >= 0 ? 0.5 : -0.5)); }
// These come to 13933, 46871 and 4732, exactly 65536 together, so a grey pixel keeps its value as
// luma and white stays 255.
constexpr int kYr = Fixed(kKr), kYg = Fixed(kKg), kYb = Fixed(kKb);
// Each chroma row sums to zero (here -7509 - 25259 + 32768), so greys land exactly on 128.
// Changing one coefficient alone would tint them.
constexpr int kUr = Fixed(-kKr / (2 * (1 - kKb))), kUg = Fixed(-kKg / (2 * (1 - kKb))), kUb = Fixed(0.5);
constexpr int kVr = Fixed(0.5), kVg = Fixed(-kKg / (2 * (1 - kKr))), kVb = Fixed(-kKb / (2 * (1 - kKr)));

// Needed at the chroma extremes: pure blue gives a U difference of 127.5, which rounds to 128 and
// would make 256.
std::uint8_t Clamp8(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

Result DecodeYuv420(int width, int height, std::span<const std::uint8_t> planes, std::span<std::uint8_t> rgba) {
    Sizes s;
    if (Result r = Check(width, height, planes.size(), rgba.size(), true, &s); !r) return r;
    const std::uint8_t* luma = planes.data();
    const std::uint8_t* u = luma + s.w * s.h;
    const std::uint8_t* v = u + s.cw * s.ch;
    for (std::size_t y = 0; y < s.h; ++y) {
        // The nearer chroma row and the other one the pixel's centre lies towards.
        const std::size_t near = y / 2;
        // Pixel row 4 uses chroma rows 2 and 1, row 5 uses 2 and 3. At the borders far equals
        // near. The subtraction cannot wrap, because the loop runs only when there is at least one
        // row.
        const std::size_t far = y % 2 == 0 ? (near == 0 ? 0 : near - 1) : std::min(near + 1, s.ch - 1);
        for (std::size_t x = 0; x < s.w; ++x) {
            const std::size_t nx = x / 2;
            const std::size_t fx = x % 2 == 0 ? (nx == 0 ? 0 : nx - 1) : std::min(nx + 1, s.cw - 1);
            auto at = [&](const std::uint8_t* plane) {
                // The weights are 3/4 and 1/4 along each axis multiplied out. They sum to 16, so
                // adding 8 and shifting by 4 rounds to nearest, and equal samples come back
                // unchanged.
                const int sum = 9 * plane[near * s.cw + nx] + 3 * plane[near * s.cw + fx] +
                                3 * plane[far * s.cw + nx] + plane[far * s.cw + fx];
                return (sum + 8) >> 4;
            };
            const Rgb8 c = Yuv709ToRgb(luma[y * s.w + x], at(u), at(v));
            std::uint8_t* out = rgba.data() + (y * s.w + x) * 4;
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = 255;
        }
    }
    return {};
}

Result EncodeYuv420(int width, int height, std::span<const std::uint8_t> rgba, std::span<std::uint8_t> planes) {
    Sizes s;
    if (Result r = Check(width, height, planes.size(), rgba.size(), false, &s); !r) return r;
    std::uint8_t* luma = planes.data();
    std::uint8_t* u = luma + s.w * s.h;
    std::uint8_t* v = u + s.cw * s.ch;
    constexpr int kHalf = 1 << 15;
    for (std::size_t y = 0; y < s.h; ++y)
        for (std::size_t x = 0; x < s.w; ++x) {
            const std::uint8_t* p = rgba.data() + (y * s.w + x) * 4;
            luma[y * s.w + x] = Clamp8((kYr * p[0] + kYg * p[1] + kYb * p[2] + kHalf) >> 16);
        }
    for (std::size_t cy = 0; cy < s.ch; ++cy)
        for (std::size_t cx = 0; cx < s.cw; ++cx) {
            // Summed over the pixels the sample covers (fewer at an odd side's edge).
            long long su = 0, sv = 0;
            // In a 3x3 image the last chroma sample covers pixel (2, 2) alone, so n is 1. It is
            // never 0, as the chroma sides are the halves rounded up.
            int n = 0;
            for (std::size_t y = 2 * cy; y < std::min(2 * cy + 2, s.h); ++y)
                for (std::size_t x = 2 * cx; x < std::min(2 * cx + 2, s.w); ++x) {
                    const std::uint8_t* p = rgba.data() + (y * s.w + x) * 4;
                    su += kUr * p[0] + kUg * p[1] + kUb * p[2];
                    sv += kVr * p[0] + kVg * p[1] + kVb * p[2];
                    ++n;
                }
            // Removes the fixed-point factor and the pixel count in one division, so the mean is
            // rounded only once.
            const double scale = 65536.0 * n;
            u[cy * s.cw + cx] = Clamp8(128 + int(std::lround(double(su) / scale)));
            v[cy * s.cw + cx] = Clamp8(128 + int(std::lround(double(sv) / scale)));
        }
    return {};
}

}  // namespace texture
