// A figure's mesh at one moment, and what turns a game's few thousand triangles into a
// capture's tens of thousands: smooth subdivision, and a mesh made anew for every frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace figures {

struct FigureMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 2>> uvs;  // atlas u, v with v counted from the picture's top
    std::vector<std::array<uint32_t, 3>> triangles;
};

// Each triangle in four, `levels` times. The new points sit on the curved surface the
// corners' normals describe (a point-normal triangle's edge), not on the flat facet, so the
// silhouette rounds; the normals are the area-weighted ones of the corners at the same
// place, so a UV border (where a corner is split in two) gets one new point, no crack.
FigureMesh Subdivide(const FigureMesh& mesh, int levels);

// The same surface as another mesh: corners and triangles in an order of `seed`'s own and
// about a third of the diagonals inside a UV island turned, as a capture that meshes every
// frame anew gives.
FigureMesh Remesh(const FigureMesh& mesh, uint32_t seed);

// A binary little-endian PLY (x y z, s t with t from the picture's bottom, faces).
bool WritePly(const std::string& path, const FigureMesh& mesh, std::string* error);

}  // namespace figures
