// The order the encoder stores a mesh in: triangles for the vertex cache, then
// vertices in the order the triangles first use them, so that the index codec sees
// small, local index deltas and the vertex codec sees neighbours next to each
// other. Only the order changes: the same triangles (winding kept) over the same
// vertex values, and vertices no triangle uses are kept, after the others.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/format/model.h"

namespace zyd {

// Reorders the first vertexCount / triangleCount entries of `model` in place.
// Indices must already be < vertexCount.
void OrderForCoding(Model* model);

// The same order as a map: `remap[old]` is the new place of vertex `old`, and
// `orderedIndices` the triangles over the new places. So that later frames of one
// topology can be moved the same way (the stream profile).
void CodingOrder(const Model& model, std::vector<uint32_t>* remap, std::vector<uint32_t>* orderedIndices);

// The stream profile's key-frame order. With `walk`, the walk's (traversal.h) where the
// mesh can be walked: true, and the walk's stream in `walkStream` when given. Otherwise
// (false) triangles in the vertex-cache order meshoptimizer makes for strips, then
// vertices in first use, as a map like CodingOrder's. The index codec stores such an
// order smaller (on the scanned figure, remeshed: 36 against 47 KB a frame after the
// wrap) at the cost of a vertex cache the player does not have.
bool StreamCodingOrder(const Model& model, std::vector<uint32_t>* remap, std::vector<uint32_t>* orderedIndices,
                       bool walk = true, std::vector<uint8_t>* walkStream = nullptr);

// Moves the first vertexCount vertices' attributes of `model` (positions, UVs, normals)
// to their new places: vertex `old` goes to `remap[old]` (a permutation).
void MoveVertices(Model* model, const std::vector<uint32_t>& remap);

// True when `got` holds the triangles of `want` in the same order, each triangle
// possibly starting at another of its corners (the index codec's rotation).
bool SameTrianglesUpToRotation(const uint32_t* got, const uint32_t* want, size_t triangleCount);

}  // namespace zyd
