// A photograph-like test picture for the texture and video tests and benchmarks: smooth
// lighting gradients, fractal detail (fabric, skin), hard-edged shapes in saturated
// colours and thin lines, so that both smooth and edge behaviour of a codec show. The
// camera can drift and the exposure change, for sequences of slowly changing pictures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace texture::test {

namespace detail {

inline double Lattice(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFF) / 65535.0;
}

// Smooth value noise in 0..1 at a point in lattice units.
inline double Noise(double x, double y, int seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

inline double Fractal(double x, double y, int seed) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * Noise(x, y, seed + octave);
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / 0.9375;
}

}  // namespace detail

// One point of the scene at (u, v), 0..1 over the picture, as linear RGB before exposure.
inline void ScenePoint(double u, double v, double* rgb) {
    // Light: warm from the top left, falling off to the bottom right.
    const double light = 0.55 + 0.45 * std::cos(1.6 * std::hypot(u - 0.2, v - 0.15));
    double r = 0.75 * light, g = 0.6 * light, b = 0.5 * light + 0.15 * v;
    // Fabric: fractal detail of medium contrast.
    const double cloth = detail::Fractal(u * 24, v * 24, 11);
    r *= 0.7 + 0.45 * cloth;
    g *= 0.7 + 0.4 * cloth;
    b *= 0.75 + 0.35 * cloth;
    // A face-like disc of smooth skin with a soft shadow.
    const double face = std::hypot(u - 0.62, (v - 0.38) * 1.2);
    if (face < 0.16) {
        const double shade = 0.8 + 0.2 * std::cos(face * 14) + 0.04 * detail::Noise(u * 90, v * 90, 3);
        r = 0.93 * shade * light + 0.05;
        g = 0.72 * shade * light + 0.03;
        b = 0.6 * shade * light + 0.02;
    }
    // A saturated blue sleeve with a hard edge and a red stripe.
    if (u > 0.1 && u < 0.42 && v > 0.55 && v < 0.95 && (u - 0.1) * 0.6 < (v - 0.55)) {
        r = 0.08 + 0.05 * detail::Fractal(u * 40, v * 40, 5);
        g = 0.12 + 0.06 * light;
        b = 0.55 + 0.35 * light;
        if (std::fabs(v - 0.75 - 0.2 * (u - 0.1)) < 0.02) r = 0.85, g = 0.1, b = 0.12;
    }
    // Thin dark lines (seams, hair) and a bright green patch with a sharp corner.
    if (std::fabs(std::sin(u * 50 + v * 7)) < 0.04 && v < 0.3) r *= 0.3, g *= 0.3, b *= 0.3;
    if (u > 0.75 && u < 0.92 && v > 0.7 && v < 0.88) r = 0.2, g = 0.8 * light + 0.1, b = 0.25;
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
}

// side x side RGBA8 pixels, alpha 255. (shiftX, shiftY) moves the camera by that many
// pixels of a 1024 picture; exposure scales the light. Small sides average several
// scene points per pixel, as a camera (or a downscaled photograph) would.
inline std::vector<std::uint8_t> MakePhotoPicture(int side, double shiftX = 0, double shiftY = 0,
                                                  double exposure = 1.0) {
    std::vector<std::uint8_t> rgba(std::size_t(side) * std::size_t(side) * 4);
    const int samples = std::clamp(512 / std::max(side, 1), 1, 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const double u = (x + (sx + 0.5) / samples) / side + shiftX / 1024.0;
                    const double v = (y + (sy + 0.5) / samples) / side + shiftY / 1024.0;
                    double rgb[3];
                    ScenePoint(u, v, rgb);
                    for (int c = 0; c < 3; ++c) sum[c] += rgb[c];
                }
            std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(std::clamp(sum[c] / (samples * samples) * exposure * 255.0 + 0.5, 0.0, 255.0));
            p[3] = 255;
        }
    return rgba;
}

// Peak signal-to-noise ratio in dB over R, G and B of two RGBA8 pictures of equal size
// (alpha ignored); 99 for identical pictures.
inline double RgbPsnr(const std::vector<std::uint8_t>& a, const std::uint8_t* b) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = double(a[i + c]) - double(b[i + c]);
            sum += d * d;
            ++count;
        }
    if (sum == 0 || count == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
}

}  // namespace texture::test
