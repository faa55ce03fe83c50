/*
 * Brings both meshes into one canonical form and compares those, so storage order drops out.
 * Indices are resolved to the vertex values they point at, which makes triangles comparable
 * between differently numbered vertex lists. Counts and index bounds are checked first, because
 * the later steps rely on them.
 */
#include "codec/testing/mesh_compare.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace zyd::test {
namespace {

using Corner = std::array<uint32_t, 8>;  // position, UV, normal as bit patterns
using Triangle = std::array<Corner, 3>;

// Copies the floats as raw bits, so 0.0 and -0.0 differ while a NaN equals the same NaN. Integers
// also give std::sort a strict order, which floats holding NaN would not.
Corner CornerOf(const Model& m, uint32_t v) {
    Corner c{};
    std::memcpy(&c[0], &m.positions[size_t(v) * 3], 12);
    std::memcpy(&c[3], &m.uvs[size_t(v) * 2], 8);
    std::memcpy(&c[5], &m.normals[size_t(v) * 3], 12);
    return c;
}

std::vector<Corner> Vertices(const Model& m) {
    std::vector<Corner> out;
    for (uint32_t v = 0; v < m.vertexCount; ++v) out.push_back(CornerOf(m, v));
    std::sort(out.begin(), out.end());
    return out;
}

// Each triangle rotated to start at its smallest corner, then the list sorted.
std::vector<Triangle> Triangles(const Model& m) {
    std::vector<Triangle> out;
    for (uint32_t t = 0; t < m.triangleCount; ++t) {
        Triangle tri{CornerOf(m, m.indices[t * 3]), CornerOf(m, m.indices[t * 3 + 1]),
                     CornerOf(m, m.indices[t * 3 + 2])};
        // Rotation keeps the winding: (C, A, B) becomes (A, B, C), while the flipped (C, B, A)
        // becomes (A, C, B) and still counts as different.
        const auto first = std::min_element(tri.begin(), tri.end()) - tri.begin();
        std::rotate(tri.begin(), tri.begin() + first, tri.end());
        out.push_back(tri);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

::testing::AssertionResult SameMesh(const Model& got, const Model& want) {
    if (got.vertexCount != want.vertexCount || got.triangleCount != want.triangleCount)
        return ::testing::AssertionFailure() << "counts " << got.vertexCount << "/" << got.triangleCount
                                             << ", expected " << want.vertexCount << "/" << want.triangleCount;
    // Must come before Triangles(got), which reads the vertex arrays through these indices
    // unchecked.
    for (uint32_t i = 0; i < got.triangleCount * 3; ++i)
        if (got.indices[i] >= got.vertexCount) return ::testing::AssertionFailure() << "index " << i << " out of range";
    if (Vertices(got) != Vertices(want)) return ::testing::AssertionFailure() << "vertex values differ";
    const auto g = Triangles(got), w = Triangles(want);
    for (size_t t = 0; t < g.size(); ++t)
        if (g[t] != w[t]) return ::testing::AssertionFailure() << "triangles differ (sorted triangle " << t << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace zyd::test
