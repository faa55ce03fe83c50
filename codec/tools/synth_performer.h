// A synthetic performer: a moving, deforming textured figure whose texture
// carries its frame number as a readable bar code. For the demo, tests and
// benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/format/model.h"

namespace zyd {

class SynthPerformer {
public:
    // `vertices` >= 16: a closed body of about that many vertices (exactly that
    // many are output; about twice as many triangles, or at most `maxTriangles`
    // when that is not 0); `textureSize` >= 16.
    SynthPerformer(uint32_t vertices, uint32_t textureSize, uint32_t maxTriangles = 0);

    // Frame `frame`'s geometry into `out` (arrays sized to the counts) and its
    // RGBA8 image into `rgba`; the texture is left to the caller to compress.
    void Frame(uint32_t frame, Model* out, std::vector<uint8_t>* rgba) const;

    uint32_t VertexCount() const { return rows * cols + extra; }
    uint32_t TriangleCount() const { return uint32_t(indices.size() / 3); }

private:
    uint32_t rows, cols, extra, textureSize;
    std::vector<uint32_t> indices;  // the same triangles every frame
};

// Reads the frame number back from a decoded RGBA8 texture of side `size`
// (16-bit bar code in the top quarter); -1 when the code is unreadable.
int ReadFrameCode(const uint8_t* rgba, uint32_t size);

}  // namespace zyd
