// The lossless and quantised profiles' encoder: one model into one self-contained zyd
// frame record, geometry through meshoptimizer's codecs, the texture as stored blocks,
// each stream wrapped in lz4 or zstd only where that pays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/encode_options.h"
#include "codec/format/model.h"
#include "codec/format/zyd_format.h"

namespace zyd {

// Encodes `model` (counts == array sizes / 3 or 2; texture exactly
// TextureBytes(encoding, textureSize)) as frame `frameNumber`. Returns false with
// `error` when the model is inconsistent (index out of range, wrong texture size).
bool EncodeFrame(const Model& model, uint32_t frameNumber, Encoding encoding, uint32_t textureSize,
                 const EncodeOptions& options, std::vector<uint8_t>* record, EncodeStats* stats, std::string* error);

}  // namespace zyd
