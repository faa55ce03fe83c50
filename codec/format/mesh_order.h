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

// True when `got` holds the triangles of `want` in the same order, each triangle
// possibly starting at another of its corners (the index codec's rotation).
bool SameTrianglesUpToRotation(const uint32_t* got, const uint32_t* want, size_t triangleCount);

}  // namespace zyd
