// Parallelogram prediction of integer vertex values over a triangle mesh: the stream
// profile's key-frame positions (grid values) and UVs (method 11, see FORMAT.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zyd {

// The triangles, in their stored order, must meet the vertices in the order of their
// numbers (vertex fetch order: the first triangle to use a vertex uses the lowest number
// not used yet; vertices no triangle uses come last). The triangle that first uses a
// vertex predicts it from the triangle across the edge facing it (a + b - c), else from
// the middle of that edge, else from the one corner of it that is known, else from the
// vertex before. The residuals (value - prediction, modulo 2^16, zig-zag) are stored per
// vertex in number order, all low bytes first, then all high bytes: nv * dims * 2 bytes,
// which the wrap's entropy stage then compresses.
//
// Which vertices predict which depends on the triangles only: Plan works it out once per
// mesh and Encode / Decode apply it to any number of attributes (positions and UVs).
// Holds scratch that grows with the largest mesh seen; one per thread.
class ParallelogramCoder {
public:
    // Works out the predictions for `nv` vertices and these triangles. False (no plan)
    // when an index is not below nv or the triangles are not in first-use order. Throws
    // std::bad_alloc only when the scratch cannot grow. Input may be untrusted.
    bool Plan(uint32_t nv, const uint32_t* indices, uint32_t triangleCount);
    // Grows the scratch for meshes of up to `nv` vertices, so that Plan allocates nothing.
    void Reserve(uint32_t nv) {
        if (sources.size() < nv) sources.resize(nv);
    }
    // Whether the last Plan succeeded (and for how many vertices).
    bool Planned(uint32_t nv) const { return planned && plannedVertices == nv; }
    void Forget() { planned = false; }

    // Residuals of `dims` (2 or 3) u16 components per vertex, vertex v's at
    // values[v * stride], under the current plan. Replaces `out`.
    void Encode(const uint16_t* values, size_t stride, int dims, std::vector<uint8_t>* out) const;

    // The inverse, under the current plan: writes every vertex's `dims` components. False
    // when there is no plan for that many vertices or `size` is not nv * dims * 2
    // (nothing written). Any bytes of the right size decode to some values.
    bool Decode(const uint8_t* data, size_t size, int dims, uint16_t* values, size_t stride) const;

    // The walk remembers recent edges in a table of 2^kRecentEdgeBits slots.
    static constexpr int kRecentEdgeBits = 10;
    static constexpr uint32_t kRecentEdges = 1u << kRecentEdgeBits;

private:
    template <int Dims, typename Visit>
    void Apply(uint16_t* values, size_t stride, Visit&& visit) const;

    // Per vertex, where its prediction comes from: a + b - c, (a + b + 1) / 2 (c none),
    // a (b and c none) or 0 (all none).
    struct Source {
        uint32_t a, b, c;
    };
    static constexpr uint32_t kNone = ~0u;
    std::vector<Source> sources;
    uint32_t plannedVertices = 0;
    bool planned = false;
};

}  // namespace zyd
