// Octahedral normals decoded in exact IEEE-754 single arithmetic: every step is an
// operation whose result the standard fixes (conversion of small integers, add, multiply,
// square root, divide, round to nearest), in the same order in each path, so the vector
// paths and the plain one give the same bytes. The library is built with floating-point
// contraction off, so no multiply and add are fused behind these lines.
#include "codec/format/octahedral.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace zyd {
namespace {

// One vertex, as the SSE2 lanes below compute it.
void DecodeOne(int8_t* v) {
    float x = float(v[0]), y = float(v[1]);
    const float z = float(v[2]) - (std::fabs(x) + std::fabs(y));
    // Folded back over the lower half: x and y move towards zero by -z (a negative z).
    const float t = z < 0.0f ? z : 0.0f;
    x += std::signbit(x) ? -t : t;
    y += std::signbit(y) ? -t : t;
    // x, y and z are integers of magnitude at most 127, so the sum of squares is exact.
    const float lengthSquared = x * x + (y * y + z * z);
    if (!(lengthSquared > 0.0f)) {
        v[0] = v[1] = v[2] = 0;
        return;
    }
    const float s = 127.0f / std::sqrt(lengthSquared);
    // Each product is at most 127 in magnitude (|x| <= the length): it fits the byte.
    v[0] = int8_t(std::nearbyint(x * s));
    v[1] = int8_t(std::nearbyint(y * s));
    v[2] = int8_t(std::nearbyint(z * s));
}

}  // namespace

void DecodeOctahedralScalar(int8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) DecodeOne(data + i * 4);
}

void DecodeOctahedral(int8_t* data, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (; i + 4 <= count; i += 4) {
        int8_t* p = data + i * 4;
        const __m128i n4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Sign-extended x, y, z of the four vertices, one a lane.
        __m128 x = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(n4, 24), 24));
        __m128 y = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(n4, 16), 24));
        const __m128 z = _mm_sub_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(n4, 8), 24)),
                                    _mm_add_ps(_mm_andnot_ps(sign, x), _mm_andnot_ps(sign, y)));
        const __m128 t = _mm_min_ps(z, _mm_setzero_ps());
        x = _mm_add_ps(x, _mm_xor_ps(t, _mm_and_ps(x, sign)));
        y = _mm_add_ps(y, _mm_xor_ps(t, _mm_and_ps(y, sign)));
        const __m128 lengthSquared = _mm_add_ps(_mm_mul_ps(x, x), _mm_add_ps(_mm_mul_ps(y, y), _mm_mul_ps(z, z)));
        const __m128 s = _mm_div_ps(_mm_set1_ps(127.0f), _mm_sqrt_ps(lengthSquared));
        // A zero vector's lanes are 0 * infinity, NaN, which converts to 0x80000000: its
        // low byte is the 0 the plain path writes.
        const __m128i xr = _mm_cvtps_epi32(_mm_mul_ps(x, s));
        const __m128i yr = _mm_cvtps_epi32(_mm_mul_ps(y, s));
        const __m128i zr = _mm_cvtps_epi32(_mm_mul_ps(z, s));
        const __m128i byte = _mm_set1_epi32(0xFF);
        __m128i out = _mm_and_si128(n4, _mm_set1_epi32(int32_t(0xFF000000u)));
        out = _mm_or_si128(out, _mm_and_si128(xr, byte));
        out = _mm_or_si128(out, _mm_slli_epi32(_mm_and_si128(yr, byte), 8));
        out = _mm_or_si128(out, _mm_slli_epi32(_mm_and_si128(zr, byte), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
    }
#elif defined(__ARM_NEON) && defined(__aarch64__)
    const uint32x4_t sign = vdupq_n_u32(0x80000000u);
    for (; i + 4 <= count; i += 4) {
        int8_t* p = data + i * 4;
        const int32x4_t n4 = vreinterpretq_s32_s8(vld1q_s8(p));
        float32x4_t x = vcvtq_f32_s32(vshrq_n_s32(vshlq_n_s32(n4, 24), 24));
        float32x4_t y = vcvtq_f32_s32(vshrq_n_s32(vshlq_n_s32(n4, 16), 24));
        const float32x4_t z =
            vsubq_f32(vcvtq_f32_s32(vshrq_n_s32(vshlq_n_s32(n4, 8), 24)), vaddq_f32(vabsq_f32(x), vabsq_f32(y)));
        const float32x4_t t = vminq_f32(z, vdupq_n_f32(0.0f));
        const uint32x4_t tBits = vreinterpretq_u32_f32(t);
        x = vaddq_f32(x, vreinterpretq_f32_u32(veorq_u32(tBits, vandq_u32(vreinterpretq_u32_f32(x), sign))));
        y = vaddq_f32(y, vreinterpretq_f32_u32(veorq_u32(tBits, vandq_u32(vreinterpretq_u32_f32(y), sign))));
        const float32x4_t lengthSquared = vaddq_f32(vmulq_f32(x, x), vaddq_f32(vmulq_f32(y, y), vmulq_f32(z, z)));
        // vsqrtq and vdivq are the exact instructions (not the estimates the library takes).
        const float32x4_t s = vdivq_f32(vdupq_n_f32(127.0f), vsqrtq_f32(lengthSquared));
        // Round to nearest, ties to even; a zero vector's NaN lanes convert to 0.
        const int32x4_t xr = vcvtnq_s32_f32(vmulq_f32(x, s));
        const int32x4_t yr = vcvtnq_s32_f32(vmulq_f32(y, s));
        const int32x4_t zr = vcvtnq_s32_f32(vmulq_f32(z, s));
        const int32x4_t byte = vdupq_n_s32(0xFF);
        int32x4_t out = vandq_s32(n4, vdupq_n_s32(int32_t(0xFF000000u)));
        out = vorrq_s32(out, vandq_s32(xr, byte));
        out = vorrq_s32(out, vshlq_n_s32(vandq_s32(yr, byte), 8));
        out = vorrq_s32(out, vshlq_n_s32(vandq_s32(zr, byte), 16));
        vst1q_s8(p, vreinterpretq_s8_s32(out));
    }
#endif
    DecodeOctahedralScalar(data + i * 4, count - i);
}

}  // namespace zyd
