// Shared stream coders (see stream_coding.h).
#include "codec/format/stream_coding.h"

#include <lz4.h>
#include <lz4hc.h>
#include <meshoptimizer.h>
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "codec/format/mesh_order.h"

namespace zyd {

// Lossless sequences are played from local files where decode time counts:
// lz4 is taken when it saves a quarter, zstd (about four times slower to decode)
// only for small streams it halves again. A stream that shrinks less is mostly
// literals and short matches, the slowest lz4 to undo: a photographic ETC1 atlas
// (512 KiB, 17 % saved) took 0.17 ms to unwrap against 0.025 ms to copy, a third of
// the lossless frame. The quantised and stream profiles are for networks and take
// whatever is smallest.
void Wrap(std::vector<uint8_t> raw, bool preferSize, Coded* out) {
    out->unwrappedSize = uint32_t(raw.size());
    out->wrap = StreamWrap::None;
    if (raw.empty()) {
        out->bytes = std::move(raw);
        return;
    }
    const int lz4Bound = LZ4_compressBound(int(raw.size()));
    std::vector<uint8_t> lz4(size_t(std::max(lz4Bound, 0)));
    const int lz4Size = LZ4_compress_HC(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(lz4.data()),
                                        int(raw.size()), lz4Bound, LZ4HC_CLEVEL_DEFAULT);
    std::vector<uint8_t> zs(ZSTD_compressBound(raw.size()));
    const size_t zsSize = ZSTD_compress(zs.data(), zs.size(), raw.data(), raw.size(), preferSize ? 19 : 9);
    const double rawSize = double(raw.size());
    const double l = lz4Size > 0 ? double(lz4Size) : rawSize * 2;
    const double z = ZSTD_isError(zsSize) ? rawSize * 2 : double(zsSize);
    StreamWrap choice = StreamWrap::None;
    if (preferSize) {
        if (z < rawSize && z <= l)
            choice = StreamWrap::Zstd;
        else if (l < rawSize)
            choice = StreamWrap::Lz4;
    } else {
        double best = rawSize;
        if (l < 0.75 * rawSize) {
            choice = StreamWrap::Lz4;
            best = l;
        }
        if (z < 0.5 * best && raw.size() <= (64u << 10)) choice = StreamWrap::Zstd;
    }
    if (choice == StreamWrap::Lz4) {
        lz4.resize(size_t(lz4Size));
        out->bytes = std::move(lz4);
    } else if (choice == StreamWrap::Zstd) {
        zs.resize(zsSize);
        out->bytes = std::move(zs);
    } else {
        out->bytes = std::move(raw);
    }
    out->wrap = choice;
}

// A frame without vertices or triangles stores empty streams (the reader's rule).
std::vector<uint8_t> VertexCodec(const void* data, size_t count, size_t stride) {
    if (count == 0) return {};
    std::vector<uint8_t> buf(meshopt_encodeVertexBufferBound(count, stride));
    buf.resize(meshopt_encodeVertexBuffer(buf.data(), buf.size(), data, count, stride));
    return buf;
}

// The index-buffer codec may start a triangle at another corner (the same triangle,
// winding kept), which both profiles accept; the sequence codec is the fallback
// when the index codec gives back anything else.
std::vector<uint8_t> IndexCodec(const std::vector<uint32_t>& idx, uint32_t vertexCount, StreamMethod* method) {
    *method = StreamMethod::MeshoptIndex;
    if (idx.empty()) return {};
    std::vector<uint8_t> buf(meshopt_encodeIndexBufferBound(idx.size(), vertexCount));
    buf.resize(meshopt_encodeIndexBuffer(buf.data(), buf.size(), idx.data(), idx.size()));
    std::vector<uint32_t> back(idx.size());
    if (!buf.empty() && meshopt_decodeIndexBuffer(back.data(), back.size(), 4, buf.data(), buf.size()) == 0 &&
        SameTrianglesUpToRotation(back.data(), idx.data(), idx.size() / 3)) {
        *method = StreamMethod::MeshoptIndex;
        return buf;
    }
    buf.assign(meshopt_encodeIndexSequenceBound(idx.size(), vertexCount), 0);
    buf.resize(meshopt_encodeIndexSequence(buf.data(), buf.size(), idx.data(), idx.size()));
    *method = StreamMethod::MeshoptSequence;
    return buf;
}

namespace {

constexpr uint32_t kRecentEscape = 255;

uint32_t ZigZag(uint32_t delta) { return (delta << 1) ^ (0u - (delta >> 31)); }
uint32_t UnZigZag(uint32_t z) { return (z >> 1) ^ (0u - (z & 1u)); }

// The escaped indices after the steps, read in turn; every read is checked against the end.
struct EscapeReader {
    const uint8_t* at;
    const uint8_t* end;
    uint32_t previous = 0;
    uint32_t vertexCount;
    bool Next(uint32_t* index) {
        if (at == end) return false;
        uint32_t z = *at++;
        if (z == kRecentEscape) {
            if (end - at < 4) return false;
            z = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
            at += 4;
        }
        previous += UnZigZag(z);
        *index = previous;
        return previous < vertexCount;
    }
};

// Steps [from, count) one by one from `next`; false on damage.
bool DecodeRecentTail(const uint8_t* steps, size_t from, size_t count, uint32_t next, EscapeReader* escapes,
                      uint32_t* dst, uint32_t vertexCount) {
    for (size_t i = from; i < count; ++i) {
        const uint32_t c = steps[i];
        if (c == kRecentEscape) {
            if (!escapes->Next(&dst[i])) return false;
            continue;
        }
        if (c > next) return false;  // before the first vertex
        dst[i] = next - c;
        next += c == 0;
    }
    return next <= vertexCount && escapes->at == escapes->end;
}

}  // namespace

std::vector<uint8_t> EncodeRecentIndices(const uint32_t* idx, size_t count) {
    std::vector<uint8_t> steps(count), escapes;
    uint32_t next = 0, previous = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = idx[i];
        if (v == next) {
            steps[i] = 0;
            ++next;
            continue;
        }
        const uint32_t back = next - v;  // wraps for an index ahead of the next vertex: escaped
        if (v < next && back < kRecentEscape) {
            steps[i] = uint8_t(back);
            continue;
        }
        steps[i] = uint8_t(kRecentEscape);
        const uint32_t z = ZigZag(v - previous);
        previous = v;
        if (z < kRecentEscape) {
            escapes.push_back(uint8_t(z));
        } else {
            escapes.push_back(uint8_t(kRecentEscape));
            for (int b = 0; b < 4; ++b) escapes.push_back(uint8_t(z >> (8 * b)));
        }
    }
    steps.insert(steps.end(), escapes.begin(), escapes.end());
    return steps;
}

bool DecodeRecentIndicesScalar(const uint8_t* data, size_t size, uint32_t* dst, size_t count, uint32_t vertexCount) {
    if (size < count) return false;
    EscapeReader escapes{data + count, data + size, 0, vertexCount};
    return DecodeRecentTail(data, 0, count, 0, &escapes, dst, vertexCount);
}

bool DecodeRecentIndices(const uint8_t* data, size_t size, uint32_t* dst, size_t count, uint32_t vertexCount) {
#if defined(__SSE2__)
    if (size < count) return false;
    EscapeReader escapes{data + count, data + size, 0, vertexCount};
    // Sixteen steps at a time: a lane's next vertex is the block's plus the new vertices
    // (steps of 0) before it in the block, an exclusive prefix count done in registers;
    // escaped lanes are patched afterwards in order. A step before the first vertex makes
    // its index negative, which the sign bits gathered in `negative` catch (indices stay
    // far below 2^31).
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(1), escape = _mm_set1_epi8(char(0xFF));
    __m128i negative = zero;
    uint32_t next = 0;
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i isNew = _mm_and_si128(_mm_cmpeq_epi8(c, zero), ones);
        const __m128i isEscape = _mm_cmpeq_epi8(c, escape);
        __m128i upTo = _mm_add_epi8(isNew, _mm_slli_si128(isNew, 1));
        upTo = _mm_add_epi8(upTo, _mm_slli_si128(upTo, 2));
        upTo = _mm_add_epi8(upTo, _mm_slli_si128(upTo, 4));
        upTo = _mm_add_epi8(upTo, _mm_slli_si128(upTo, 8));
        const __m128i before = _mm_sub_epi8(upTo, isNew);
        const __m128i step = _mm_andnot_si128(isEscape, c);
        const __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(before, zero), _mm_unpacklo_epi8(step, zero));
        const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(before, zero), _mm_unpackhi_epi8(step, zero));
        const __m128i base = _mm_set1_epi32(int32_t(next));
        const __m128i r0 = _mm_add_epi32(base, _mm_srai_epi32(_mm_unpacklo_epi16(lo, lo), 16));
        const __m128i r1 = _mm_add_epi32(base, _mm_srai_epi32(_mm_unpackhi_epi16(lo, lo), 16));
        const __m128i r2 = _mm_add_epi32(base, _mm_srai_epi32(_mm_unpacklo_epi16(hi, hi), 16));
        const __m128i r3 = _mm_add_epi32(base, _mm_srai_epi32(_mm_unpackhi_epi16(hi, hi), 16));
        negative = _mm_or_si128(negative, _mm_or_si128(_mm_or_si128(r0, r1), _mm_or_si128(r2, r3)));
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(out, r0);
        _mm_storeu_si128(out + 1, r1);
        _mm_storeu_si128(out + 2, r2);
        _mm_storeu_si128(out + 3, r3);
        next += uint32_t(_mm_extract_epi16(upTo, 7)) >> 8;
        for (auto mask = uint32_t(_mm_movemask_epi8(isEscape)); mask; mask &= mask - 1)
            if (!escapes.Next(&dst[i + size_t(std::countr_zero(mask))])) return false;
    }
    if (_mm_movemask_ps(_mm_castsi128_ps(negative)) != 0) return false;
    return DecodeRecentTail(data, i, count, next, &escapes, dst, vertexCount);
#elif defined(__ARM_NEON) && defined(__aarch64__)
    if (size < count) return false;
    EscapeReader escapes{data + count, data + size, 0, vertexCount};
    // The SSE2 loop above lane for lane: a byte shift left by n is vext with n zero
    // bytes in front; the escaped lanes come from a mask of four bits a lane (the narrowing
    // shift), in order.
    const uint8x16_t zero = vdupq_n_u8(0);
    int32x4_t negative = vdupq_n_s32(0);
    uint32_t next = 0;
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8x16_t c = vld1q_u8(data + i);
        const uint8x16_t isNew = vshrq_n_u8(vceqq_u8(c, zero), 7);
        const uint8x16_t isEscape = vceqq_u8(c, vdupq_n_u8(0xFF));
        uint8x16_t upTo = vaddq_u8(isNew, vextq_u8(zero, isNew, 15));
        upTo = vaddq_u8(upTo, vextq_u8(zero, upTo, 14));
        upTo = vaddq_u8(upTo, vextq_u8(zero, upTo, 12));
        upTo = vaddq_u8(upTo, vextq_u8(zero, upTo, 8));
        const uint8x16_t before = vsubq_u8(upTo, isNew);
        const uint8x16_t step = vbicq_u8(c, isEscape);
        const int16x8_t lo = vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(before), vget_low_u8(step)));
        const int16x8_t hi = vreinterpretq_s16_u16(vsubl_high_u8(before, step));
        const int32x4_t base = vdupq_n_s32(int32_t(next));
        const int32x4_t r0 = vaddq_s32(base, vmovl_s16(vget_low_s16(lo)));
        const int32x4_t r1 = vaddq_s32(base, vmovl_high_s16(lo));
        const int32x4_t r2 = vaddq_s32(base, vmovl_s16(vget_low_s16(hi)));
        const int32x4_t r3 = vaddq_s32(base, vmovl_high_s16(hi));
        negative = vorrq_s32(negative, vorrq_s32(vorrq_s32(r0, r1), vorrq_s32(r2, r3)));
        vst1q_u32(dst + i, vreinterpretq_u32_s32(r0));
        vst1q_u32(dst + i + 4, vreinterpretq_u32_s32(r1));
        vst1q_u32(dst + i + 8, vreinterpretq_u32_s32(r2));
        vst1q_u32(dst + i + 12, vreinterpretq_u32_s32(r3));
        next += vgetq_lane_u8(upTo, 15);
        uint64_t mask = vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(isEscape), 4)), 0);
        for (; mask; mask &= ~(uint64_t(0xF) << (std::countr_zero(mask) & ~3)))
            if (!escapes.Next(&dst[i + size_t(std::countr_zero(mask) / 4)])) return false;
    }
    if (vminvq_s32(negative) < 0) return false;
    return DecodeRecentTail(data, i, count, next, &escapes, dst, vertexCount);
#else
    return DecodeRecentIndicesScalar(data, size, dst, count, vertexCount);
#endif
}

// Per-axis box of `dims`-component vectors.
void Range(const float* v, size_t count, int dims, float* lo, float* hi) {
    for (int d = 0; d < dims; ++d) {
        lo[d] = count ? v[d] : 0.0f;
        hi[d] = lo[d];
    }
    for (size_t i = 0; i < count; ++i)
        for (int d = 0; d < dims; ++d) {
            lo[d] = std::min(lo[d], v[i * dims + d]);
            hi[d] = std::max(hi[d], v[i * dims + d]);
        }
}

// Quantises `dims`-component vectors into `stride` u16 slots (padding zero);
// returns the largest absolute error after dequantisation.
float Quantise(const float* v, size_t count, int dims, int stride, int bits, float* minOut, float* scaleOut,
               std::vector<uint16_t>* q) {
    float lo[3], hi[3];
    Range(v, count, dims, lo, hi);
    const float steps = float((1 << bits) - 1);
    for (int d = 0; d < dims; ++d) {
        minOut[d] = lo[d];
        scaleOut[d] = hi[d] > lo[d] ? (hi[d] - lo[d]) / steps : 0.0f;
    }
    q->assign(count * size_t(stride), 0);
    float maxError = 0;
    for (size_t i = 0; i < count; ++i)
        for (int d = 0; d < dims; ++d) {
            const float x = v[i * dims + d];
            const float t = scaleOut[d] > 0 ? (x - lo[d]) / scaleOut[d] : 0.0f;
            const auto qi = uint16_t(std::clamp(std::lround(t), 0L, long(steps)));
            (*q)[i * stride + d] = qi;
            maxError = std::max(maxError, std::fabs(lo[d] + float(qi) * scaleOut[d] - x));
        }
    return maxError;
}


bool AssembleRecord(RecordHeader& header, const Coded (&coded)[kStreamCount], std::vector<uint8_t>* record) {
    size_t total = kRecordPrefixSize;
    for (int s = 0; s < kStreamCount; ++s) {
        header.streams[s] = StreamEntry{StreamKind(s + 1), coded[s].method, coded[s].wrap,
                                        uint32_t(coded[s].bytes.size()), coded[s].unwrappedSize};
        total += coded[s].bytes.size();
    }
    if (total > kMaxRecordBytes) return false;
    record->resize(total);
    WriteRecordHeader(header, record->data());
    size_t at = kRecordPrefixSize;
    for (const Coded& c : coded) {
        if (!c.bytes.empty()) std::memcpy(record->data() + at, c.bytes.data(), c.bytes.size());
        at += c.bytes.size();
    }
    return true;
}

float RgbPsnr(const uint8_t* a, const uint8_t* b, size_t pixels) {
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(a[i * 4 + c]) - double(b[i * 4 + c]);
            sum += d * d;
        }
    if (pixels == 0 || sum == 0) return 99.0f;
    const double mse = sum / double(pixels * 3);
    return float(10.0 * std::log10(255.0 * 255.0 / mse));
}

}  // namespace zyd
