// One square texture from several pictures: a sequence frame has one texture, a model
// file one picture (or colour) per material. Each picture gets a cell, all scaled by one
// factor so that they fill the atlas; cells sit on 4-texel blocks and are padded with
// their edge texels, so that neither block compression nor filtering mixes two of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/tools/image_files.h"

namespace zyd {

struct AtlasCell {
    uint32_t x = 0, y = 0, width = 0, height = 0;  // the picture's texels in the atlas
};

// The texels of padding around each cell of an atlas of several cells.
constexpr uint32_t kAtlasPadding = 4;

// Cells for pictures of the given sizes (width, height; each at least 1) in an atlas of
// `side` texels: one picture fills the whole atlas; several keep their proportions and
// are scaled by the largest one factor that fits them all. False with `error` when even
// one texel a picture does not fit (too many pictures for the side).
bool PackAtlas(const std::vector<std::pair<uint32_t, uint32_t>>& sizes, uint32_t side, std::vector<AtlasCell>* cells,
               std::string* error);

// Resamples `picture` (area filtered down, bicubic up) into `cell` of `atlas` (side ×
// side RGBA8) and, unless the cell is the whole atlas, repeats its edge texels over the
// padding around it. False with `error` when the scaler refuses the sizes.
bool DrawCell(const Image& picture, const AtlasCell& cell, uint32_t side, std::vector<uint8_t>* atlas,
              std::string* error);

// A picture's UV (u right, v down from its top row, both 0..1) as the atlas's UV. A UV
// outside 0..1 (a picture repeated over the surface) is wrapped into it first, since a
// cell cannot repeat.
void CellUv(const AtlasCell& cell, uint32_t side, float u, float v, float* outU, float* outV);

}  // namespace zyd
