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

}  // namespace zyd::bench
