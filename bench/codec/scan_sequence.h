// The benchmark's realistic sequence: a laser-scanned figure (an OFF file) deformed
// per frame, with a photograph (a JPEG) re-baked into its texture atlas each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/model.h"

namespace zyd::bench {

struct ScanSource {
    std::vector<float> positions;  // 3 per vertex
    std::vector<uint32_t> indices;
    std::vector<uint8_t> photo;    // RGB8
    int photoWidth = 0, photoHeight = 0;
};

// Reads the scan and the photograph; false with `error`.
bool LoadScanSource(const std::string& offPath, const std::string& jpegPath, ScanSource* out, std::string* error);

// Frame `frame`: the scan bent and swayed (smooth, like a moving performer), its
// normals rebuilt, UVs from a cylindrical chart around the figure, and the RGBA8
// atlas of side `atlasSize` baked from the photograph as a capture rig's re-bake
// would (the photograph drifting and its exposure changing a little per frame).
void ScanFrame(const ScanSource& source, uint32_t frame, uint32_t atlasSize, Model* out, std::vector<uint8_t>* rgba);

// Frame `frame` of `deformed` as a capture rig's remesher gives it, its topology remade
// every frame: about a tenth of its edges flipped (re-triangulated), 4 to 10 % of its
// triangles split at their centroid (so the vertex count changes from frame to frame),
// and vertices, triangles and each triangle's first corner in a shuffled order (a
// remesher's output keeps no order from one frame to the next). Winding is kept; the
// texture is copied. Deterministic in `frame`.
void RemeshFrame(const Model& deformed, uint32_t frame, Model* out);

}  // namespace zyd::bench
