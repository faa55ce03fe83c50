// Triangles stored as the symbols of a walk over the surface (method 12, see FORMAT.md):
// about two bits a triangle where the index codec takes six, and an order in which every
// new vertex lies across an edge from a triangle already known, which the prediction
// across triangles (parallelogram.h) turns into small residuals.
//
// The walk enters one triangle at a time across an edge of the region walked so far and
// names it by where its third corner lies: a new vertex (C), the vertex after the edge on
// the region's border (L), the one before it (R), both (E: a hole of three edges closes),
// or another vertex of the border (S: the border splits in two, the part on the right is
// walked first). A reader works out where an S meets the border from the symbols alone,
// so no vertex numbers are stored. A border left open by the mesh is closed first by a
// stored "hole vertex" joined to all its edges; the triangles at hole vertices are not
// part of the mesh and are dropped after the walk.
//
// The walk stores meshes whose edges each join at most two triangles with consistent
// windings, with no repeated corners and no handles (a surface that is a sphere with holes,
// per connected part). Borders may touch at a vertex (UV-seam pinches): the hole round such
// a vertex is closed fan to fan, which changes nothing in the stream. Anything else is
// refused at encode; the encoder then stores the triangles another way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zyd {

// Symbols, one byte each in the stream.
enum class WalkSymbol : uint8_t { C = 0, L = 1, R = 2, S = 3, E = 4 };

// Works out the walk of `triangleCount` triangles over `vertexCount` vertices (indices
// below vertexCount). On success: `remap[old]` is the stored number of vertex `old` (in
// the walk's order of first use; vertices no triangle uses come last, in their order),
// `orderedIndices` the triangles as the reader gives them back (the same triangles and
// windings, in another order and possibly starting at another corner) and `stream` the
// method's bytes before any wrap. False (outputs unspecified) for a mesh the walk cannot
// store. The encoder checks its stream by decoding it.
bool EncodeTraversal(const uint32_t* indices, uint32_t triangleCount, uint32_t vertexCount,
                     std::vector<uint32_t>* remap, std::vector<uint32_t>* orderedIndices,
                     std::vector<uint8_t>* stream);

// Decodes method 12's bytes. Holds scratch that grows with the largest walk seen; one per
// thread. Input may be untrusted.
class TraversalDecoder {
public:
    // Writes triangleCount * 3 indices to `out`. False when the bytes are not such a walk
    // (a symbol that does not fit the border, a stream that ends inside a walk or goes on
    // after it, a bad hole vertex) or do not give exactly `triangleCount` triangles over at
    // most `vertexCount` vertices; then `out` holds garbage. Throws std::bad_alloc only
    // when the scratch cannot grow.
    bool Decode(const uint8_t* data, size_t size, uint32_t triangleCount, uint32_t vertexCount, uint32_t* out);

private:
    std::vector<uint32_t> splitLength;  // per S, the length of the border on its right
    std::vector<uint32_t> splitStack;    // the S whose right part is being walked
    std::vector<int64_t> splitSum;       // per S, the border's running change after it
    std::vector<uint32_t> next, prev, vertexOf;  // border nodes
    struct Gate {
        uint32_t u, w, length;
    };
    std::vector<Gate> gates;
    std::vector<uint32_t> walked;  // triangles as walked, hole triangles included
    std::vector<uint32_t> number;  // walk number -> stored number, when there are holes
};

}  // namespace zyd
