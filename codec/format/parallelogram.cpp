// Parallelogram prediction over the stored triangle order (see parallelogram.h).
//
// meshoptimizer 0.18's vertex codec only takes byte deltas from the vertex before, and
// none of its filters predicts across triangles; Draco, which does, is a peer codec and
// not a library to build on here. So the walk is ours: a few dozen lines over the
// decoded triangles, with scratch that grows with the largest frame only.
#include "codec/format/parallelogram.h"

#include <algorithm>
#include <cstring>

namespace zyd {
namespace {

inline uint16_t ZigZag(uint16_t d) { return uint16_t((d << 1) ^ uint16_t(int16_t(d) >> 15)); }
inline uint16_t UnZigZag(uint16_t z) { return uint16_t((z >> 1) ^ uint16_t(0u - (z & 1u))); }

// A slot of the recent-edge table: a multiplicative hash of the edge's two ends.
inline uint32_t Slot(uint64_t key) {
    return uint32_t((key * 0x9E3779B97F4A7C15ull) >> (64 - ParallelogramCoder::kRecentEdgeBits));
}

}  // namespace

// The triangle across an edge is looked for among the edges walked so far, in a small
// table (8 KiB of keys, in the first-level cache) where a later edge takes an earlier
// one's slot. In vertex-cache order the triangle across is nearly always a recent one: on
// the scanned figure 99.5 % of the vertices with one across their edge find it, against
// 99.7 % in a table of every edge, which cost more in cache misses.
bool ParallelogramCoder::Plan(uint32_t nv, const uint32_t* idx, uint32_t nt) {
    planned = false;
    Reserve(nv);
    uint64_t keys[kRecentEdges];
    uint32_t opposite[kRecentEdges];
    std::fill(keys, keys + kRecentEdges, ~uint64_t(0));  // no edge: vertex numbers are below 2^32 - 1
    std::fill(opposite, opposite + kRecentEdges, 0u);
    uint32_t next = 0;  // vertices below are known: the triangles meet them in this order
    for (uint32_t t = 0; t < nt; ++t) {
        const uint32_t* tri = idx + size_t(t) * 3;
        const uint32_t v0 = tri[0], v1 = tri[1], v2 = tri[2];
        if (v0 >= next || v1 >= next || v2 >= next) {
            // The new corners, in number order: the index codec may start a triangle at
            // another corner, so nothing here may depend on which corner comes first.
            uint32_t fresh[3] = {std::min({v0, v1, v2}), 0, std::max({v0, v1, v2})};
            fresh[1] = v0 ^ v1 ^ v2 ^ fresh[0] ^ fresh[2];
            for (const uint32_t v : fresh) {
                if (v < next) continue;
                if (v != next || v >= nv) return false;  // out of first-use order (a repeat is below next now)
                const int k = v0 == v ? 0 : v1 == v ? 1 : 2;
                // The triangle is (a, b, v) in its winding; the one across a-b holds b -> a.
                const uint32_t a = tri[k == 2 ? 0 : k + 1], b = tri[k == 0 ? 2 : k - 1];
                Source& s = sources[v];
                if (a < v && b < v) {
                    const uint64_t key = (uint64_t(b) << 32) | a;
                    const uint32_t slot = Slot(key);
                    s = {a, b, keys[slot] == key ? opposite[slot] : kNone};
                } else if (a < v || b < v) {
                    s = {a < v ? a : b, kNone, kNone};
                } else {
                    s = {v ? v - 1 : kNone, kNone, kNone};
                }
                ++next;
            }
        }
        // All three corners are known now: the triangle can predict across its edges,
        // entered from its lowest corner on (so in the same order however it is rotated).
        // A triangle with a repeated corner predicts nothing.
        if (v0 == v1 || v1 == v2 || v2 == v0) continue;
        const bool r0 = v0 < v1 && v0 < v2, r1 = !r0 && v1 < v2;
        const uint32_t a0 = r0 ? v0 : r1 ? v1 : v2, a1 = r0 ? v1 : r1 ? v2 : v0, a2 = r0 ? v2 : r1 ? v0 : v1;
        const uint64_t k0 = (uint64_t(a0) << 32) | a1, k1 = (uint64_t(a1) << 32) | a2, k2 = (uint64_t(a2) << 32) | a0;
        const uint32_t s0 = Slot(k0), s1 = Slot(k1), s2 = Slot(k2);
        keys[s0] = k0;
        opposite[s0] = a2;
        keys[s1] = k1;
        opposite[s1] = a0;
        keys[s2] = k2;
        opposite[s2] = a1;
    }
    // Vertices no triangle uses come last, each predicted by the one before.
    for (uint32_t v = next; v < nv; ++v) sources[v] = {v ? v - 1 : kNone, kNone, kNone};
    plannedVertices = nv;
    planned = true;
    return true;
}

template <int Dims, typename Visit>
void ParallelogramCoder::Apply(uint16_t* values, size_t stride, Visit&& visit) const {
    auto at = [&](uint32_t v) { return values + size_t(v) * stride; };
    for (uint32_t v = 0; v < plannedVertices; ++v) {
        const Source& s = sources[v];
        uint16_t p[Dims] = {};
        if (s.c != kNone) {
            const uint16_t *pa = at(s.a), *pb = at(s.b), *pc = at(s.c);
            for (int d = 0; d < Dims; ++d)
                p[d] = uint16_t(std::clamp(int32_t(pa[d]) + int32_t(pb[d]) - int32_t(pc[d]), 0, 65535));
        } else if (s.b != kNone) {
            const uint16_t *pa = at(s.a), *pb = at(s.b);
            for (int d = 0; d < Dims; ++d) p[d] = uint16_t((uint32_t(pa[d]) + uint32_t(pb[d]) + 1) >> 1);
        } else if (s.a != kNone) {
            for (int d = 0; d < Dims; ++d) p[d] = at(s.a)[d];
        }
        visit(v, at(v), p);
    }
}

void ParallelogramCoder::Encode(const uint16_t* values, size_t stride, int dims, std::vector<uint8_t>* out) const {
    const size_t n = size_t(plannedVertices) * size_t(dims);
    out->assign(n * 2, 0);
    if (!planned) return;
    uint8_t* lo = out->data();
    uint8_t* hi = lo + n;
    auto store = [&](uint32_t v, int d, uint16_t value, uint16_t p) {
        const uint16_t z = ZigZag(uint16_t(value - p));
        const size_t i = size_t(v) * size_t(dims) + size_t(d);
        lo[i] = uint8_t(z);
        hi[i] = uint8_t(z >> 8);
    };
    // The walk only reads the values; the encoder's are the caller's own.
    auto* in = const_cast<uint16_t*>(values);
    if (dims == 3)
        Apply<3>(in, stride, [&](uint32_t v, const uint16_t* x, const uint16_t* p) {
            for (int d = 0; d < 3; ++d) store(v, d, x[d], p[d]);
        });
    else
        Apply<2>(in, stride, [&](uint32_t v, const uint16_t* x, const uint16_t* p) {
            for (int d = 0; d < 2; ++d) store(v, d, x[d], p[d]);
        });
}

bool ParallelogramCoder::Decode(const uint8_t* data, size_t size, int dims, uint16_t* values, size_t stride) const {
    if (!planned || (dims != 2 && dims != 3)) return false;
    const size_t n = size_t(plannedVertices) * size_t(dims);
    if (size != n * 2) return false;
    const uint8_t* lo = data;
    const uint8_t* hi = data + n;
    if (dims == 3)
        Apply<3>(values, stride, [&](uint32_t v, uint16_t* x, const uint16_t* p) {
            for (size_t d = 0; d < 3; ++d) {
                const size_t i = size_t(v) * 3 + d;
                x[d] = uint16_t(p[d] + UnZigZag(uint16_t(lo[i] | (hi[i] << 8))));
            }
        });
    else
        Apply<2>(values, stride, [&](uint32_t v, uint16_t* x, const uint16_t* p) {
            for (size_t d = 0; d < 2; ++d) {
                const size_t i = size_t(v) * 2 + d;
                x[d] = uint16_t(p[d] + UnZigZag(uint16_t(lo[i] | (hi[i] << 8))));
            }
        });
    return true;
}

}  // namespace zyd
