// Vertex normals made from a mesh's positions and triangles, for stream sequences that
// store no normals (the decoder rebuilds them; the encoder measures what that costs).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyd {

// Writes one unit normal per vertex into `normals` (3 floats each): the sum of the
// normals of the triangles around the vertex, weighted by their areas (the cross product
// as it comes). A vertex that no triangle with an area uses gets (0, 0, 1). Indices must
// be < vertexCount (the decoder has checked them). Allocates nothing.
void RebuildNormals(const float* positions, size_t vertexCount, const uint32_t* indices, size_t triangleCount,
                    float* normals);

}  // namespace zyd
