// Vertex cache then vertex fetch order, through meshoptimizer.
#include "codec/format/mesh_order.h"

#include <meshoptimizer.h>

#include <algorithm>

#include "codec/format/traversal.h"

namespace zyd {

namespace {

// Computes a new triangle and vertex order for a mesh and applies it. Ordering yields two results
// that belong together: `remap`, indexed by old vertex number and giving the new one, and the
// reordered triangles already written in new numbers. Whoever takes those triangles must move the
// attributes by the same `remap`, as OrderForCoding does through MoveVertices, or corners point at
// the wrong vertices.
void Order(const Model& m, bool strips, std::vector<uint32_t>* remap, std::vector<uint32_t>* orderedIndices) {
    const size_t nv = m.vertexCount, ni = size_t(m.triangleCount) * 3;
    remap->resize(nv);
    orderedIndices->assign(m.indices.begin(), m.indices.begin() + long(ni));
    if (nv == 0 || ni == 0) {
        for (size_t i = 0; i < nv; ++i) (*remap)[i] = uint32_t(i);
        return;
    }
    std::vector<uint32_t> indices(ni);
    if (strips)
        meshopt_optimizeVertexCacheStrip(indices.data(), m.indices.data(), ni, nv);
    else
        meshopt_optimizeVertexCache(indices.data(), m.indices.data(), ni, nv);
    // The count of vertices in use is also the first free number: with 5 vertices and one triangle
    // it is 3, so the two unused become 3 and 4 and `remap` stays a permutation.
    size_t used = meshopt_optimizeVertexFetchRemap(remap->data(), indices.data(), ni, nv);
    // Unused vertices get no place from meshoptimizer; they keep theirs after the rest.
    for (auto& r : *remap)
        if (r == ~0u) r = uint32_t(used++);
    meshopt_remapIndexBuffer(orderedIndices->data(), indices.data(), ni, remap->data());
}

}  // namespace

void CodingOrder(const Model& m, std::vector<uint32_t>* remap, std::vector<uint32_t>* orderedIndices) {
    Order(m, false, remap, orderedIndices);
}

bool StreamCodingOrder(const Model& m, std::vector<uint32_t>* remap, std::vector<uint32_t>* orderedIndices, bool walk,
                       std::vector<uint8_t>* walkStream) {
    std::vector<uint8_t> unused;
    // A failed walk may leave partial output; Order then resizes or reassigns both vectors.
    if (walk && m.triangleCount &&
        EncodeTraversal(m.indices.data(), m.triangleCount, m.vertexCount, remap, orderedIndices,
                        walkStream ? walkStream : &unused))
        return true;
    Order(m, true, remap, orderedIndices);
    return false;
}

void OrderForCoding(Model* m) {
    const size_t nv = m->vertexCount, ni = size_t(m->triangleCount) * 3;
    if (nv == 0 || ni == 0) return;
    std::vector<uint32_t> remap, ordered;
    CodingOrder(*m, &remap, &ordered);
    std::copy(ordered.begin(), ordered.end(), m->indices.begin());
    MoveVertices(m, remap);
}

// Needs `remap` to be a permutation of 0 .. nv - 1, since a repeated target would overwrite one
// vertex and leave another zero. Array entries past the counts stay untouched.
void MoveVertices(Model* m, const std::vector<uint32_t>& remap) {
    const size_t nv = m->vertexCount;
    auto move = [&](std::vector<float>& v, size_t dims) {
        std::vector<float> out(nv * dims);
        meshopt_remapVertexBuffer(out.data(), v.data(), nv, dims * sizeof(float), remap.data());
        std::copy(out.begin(), out.end(), v.begin());
    };
    move(m->positions, 3);
    move(m->uvs, 2);
    move(m->normals, 3);
}

// Triangles must sit at the same position in both lists. Winding counts: 1 2 3 matches 2 3 1, not
// 1 3 2.
bool SameTrianglesUpToRotation(const uint32_t* got, const uint32_t* want, size_t triangleCount) {
    for (size_t t = 0; t < triangleCount; ++t) {
        const uint32_t* g = got + t * 3;
        const uint32_t* w = want + t * 3;
        const bool same = (g[0] == w[0] && g[1] == w[1] && g[2] == w[2]) ||
                          (g[0] == w[1] && g[1] == w[2] && g[2] == w[0]) ||
                          (g[0] == w[2] && g[1] == w[0] && g[2] == w[1]);
        if (!same) return false;
    }
    return true;
}

}  // namespace zyd
