// The pictures a figure wears, in one atlas, and the colour carried past the edges of its
// UV islands so that filtering and mip levels never reach the background between them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace figures {

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top first
};

// An uncompressed or run-length TGA of 24 or 32 bits (either row order).
std::optional<Picture> ReadTga(const std::vector<uint8_t>& bytes, std::string* error);

// Where a picture sits in the atlas: UV (0..1 over the picture, v from its top) to atlas UV.
struct AtlasCell {
    float u0 = 0, v0 = 0, size = 1;
    std::array<float, 2> Map(const std::array<float, 2>& uv) const;
};

// The pictures side by side on a square grid of `side` texels, each scaled into its cell
// less a gutter of `gutter` texels all round (the gutter takes the picture's edge colour).
// Cells in the order of the pictures.
std::vector<AtlasCell> PackAtlas(const std::vector<Picture>& pictures, uint32_t side, uint32_t gutter,
                                 Picture* atlas);

// Every texel outside the triangles (atlas UVs, v from the top) takes the colour of the
// covered texels next to it, ring by ring for `rings` texels, and the rest the mean of the
// covered ones: a texel read from outside an island by a filter, a mip level or a
// compressed block's neighbour then has the island's own colour.
void DilateIslands(const std::vector<std::array<float, 2>>& uvs, const std::vector<std::array<uint32_t, 3>>& triangles,
                   uint32_t rings, Picture* atlas);

// The texels a picture's alpha leaves out (under half opaque: hair cut out of a card, say)
// take the colour of the opaque ones next to them, as DilateIslands does, and every texel
// becomes opaque: the sequence's texture has no alpha, and the cut-out's background
// would show as noise.
void FillTransparent(uint32_t rings, Picture* picture);

bool WritePng(const std::string& path, const Picture& picture, std::string* error);

}  // namespace figures
