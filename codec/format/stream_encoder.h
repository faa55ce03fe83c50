// The stream profile's frame encoder: positions on one grid for the whole sequence, key
// frames and frames coded against the one before them (see FORMAT.md, stream profile).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/format/encode_options.h"
#include "codec/format/model.h"
#include "codec/format/parallelogram.h"
#include "codec/format/texture_video.h"
#include "codec/format/zyd_format.h"

namespace zyd {

// Grows the stream profile's box (options->boxMin/boxMax) by a frame's positions and sets
// boxGiven. `seen` starts false and says whether any vertex has been seen; a sequence of
// empty frames keeps the empty box at 0. A writer's caller runs this over every frame
// before it opens the writer.
void GrowStreamBox(const Model& model, EncodeOptions* options, bool* seen);

// The position error bound a sequence gets when its maker names none: a share of the box's
// largest extent (1/4000: half a millimetre on a 2 m figure), so that a model in millimetres
// or in inches is coded as finely as one in metres, with 12 bits on its longest axis. A box
// that is empty or a point gets the share of one unit. Needs options.boxGiven.
constexpr float kDefaultErrorShare = 1.0f / 4000.0f;
float DefaultPositionError(const EncodeOptions& options);

// Encodes a stream sequence frame by frame, in order; it remembers the frame before to
// code the next one against it. Not thread-safe; one per sequence.
class StreamEncoder {
public:
    // Chooses the grid from options.boxMin/boxMax (required: boxGiven) and
    // options.maxPositionError, and fills the stream fields of `header` (key interval,
    // error bound, flags, bits per axis). False with `error` when the box is missing or not
    // finite, the bound is not a positive number or cannot be kept with 16 bits over the
    // box, or the key interval is outside 1 .. kMaxKeyInterval.
    // With options.textureVideo it opens the video encoder (frameRate scales its rate
    // control) and refuses an encoding other than dxt1, etc1 or rgba32 or a side the video
    // does not take.
    bool Begin(const EncodeOptions& options, Encoding encoding, uint32_t textureSize, float frameRate,
               SequenceHeader* header, std::string* error);

    // Encodes the next frame (frame numbers count up from 0 by one). A key frame where the
    // interval says so, where the topology differs from the frame before, or after a frame
    // that failed; else a predicted one. Same input rules as EncodeFrame, and every
    // position must lie in the box given to Begin.
    bool Encode(const Model& model, uint32_t frameNumber, std::vector<uint8_t>* record, EncodeStats* stats,
                std::string* error);

private:
    EncodeOptions options;
    Encoding encoding = Encoding::Etc1;
    uint32_t textureSize = 0;
    float gridMin[3] = {0, 0, 0}, gridStep[3] = {0, 0, 0};
    uint32_t gridTop[3] = {0, 0, 0};  // largest grid value per axis
    // The last frame encoded, as the decoder will hold it.
    bool havePrevious = false;
    uint32_t previousFrame = 0;
    std::vector<uint32_t> keyIndices;  // the input's triangles at the last key frame
    std::vector<float> keyUvs;         // the input's UVs at the last key frame
    std::vector<uint32_t> remap;       // input vertex -> stored vertex, since the last key frame
    std::vector<uint32_t> orderedIndices;
    std::vector<uint8_t> walk;  // the key frame's triangles as a walk, when it has one
    Quantisation keyQuant;
    std::vector<uint16_t> previousPositions;  // 4 per stored vertex, on the grid
    std::vector<int8_t> previousNormals;      // 4 per stored vertex, octahedral
    ParallelogramCoder parallelogram;
    // The texture video, and a decoder that plays it back as the player will, to measure it.
    std::unique_ptr<TextureVideoEncoder> video;
    std::unique_ptr<TextureVideoDecoder> check;
    std::vector<uint8_t> packet, decoded;
    std::vector<uint8_t> shownBlocks;  // the decoder's blocks or planes of the texture, for its PSNR as shown
};

}  // namespace zyd
