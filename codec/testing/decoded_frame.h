// One frame of a sequence file as a player gets it: the mesh and the texture as RGBA8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/model.h"
#include "codec/format/zyd_format.h"

namespace zyd::test {

struct DecodedFrame {
    Model model;                // counts and arrays as decoded
    std::vector<uint8_t> rgba;  // side × side × 4, row 0 first (drawn at v = 0)
    uint32_t side = 0;
    SequenceHeader header;

    // The texel under UV (u, v), clamped to the picture.
    const uint8_t* Texel(float u, float v) const;
};

// Decodes frames 0..`frame` of `path` in order (a stream frame builds on those before
// it) and returns frame `frame`; fails the calling test (ADD_FAILURE) and returns false
// when the file or a frame cannot be read.
bool DecodeFrame(const std::string& path, uint32_t frame, DecodedFrame* out);

}  // namespace zyd::test
