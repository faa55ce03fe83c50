// The texture formats of the texture codec (the block formats the volumetric codec
// stores, and plain RGBA32), their names, block layouts and the byte size of an image.
#pragma once

#include <cstddef>
#include <optional>

namespace texture {

enum class Format {
    DXT1,           // 4x4 blocks of 8 bytes, RGB
    ETC_RGB4,       // ETC1: 4x4 blocks of 8 bytes, RGB
    PVRTC_RGB2,     // PVRTC1 2 bits per pixel: 8x4 pixels per 8-byte word, RGB
    PVRTC_RGB4,     // PVRTC1 4 bits per pixel: 4x4 pixels per 8-byte word, RGB
    ASTC_RGBA_8x8,  // 8x8 blocks of 16 bytes, RGBA
    RGBA32,         // 4 bytes a pixel: R, G, B, A
    YUV420,         // a video picture's planes: full-size luma, half-size U and V (yuv420_planes.h)
};

// The largest width or height an image takes; larger sizes are refused.
inline constexpr int kMaxSide = 16384;

// The format's identifier, exactly "DXT1", "ETC_RGB4", "PVRTC_RGB2", "PVRTC_RGB4",
// "ASTC_RGBA_8x8", "RGBA32" or "YUV420".
const char* FormatName(Format format);

// Footprint of one block in pixels and its size in bytes (1 x 1 and 4 bytes for RGBA32;
// YUV420: 2 x 2 pixels hold 6 bytes, four of luma and one of each chroma plane).
struct BlockLayout {
    int blockWidth;
    int blockHeight;
    int bytesPerBlock;
};
BlockLayout BlockLayoutOf(Format format);

// False for the RGB formats (DXT1, ETC_RGB4, PVRTC_RGB2, PVRTC_RGB4, YUV420): a user shows their
// pixels opaque, whatever alpha the block encoding could express.
bool FormatHasAlpha(Format format);

// True for PVRTC_RGB2 and PVRTC_RGB4, whose sides must be powers of two.
bool IsPvrtc(Format format);

// Bytes of one image of width x height pixels without mip levels: whole blocks in each
// direction, so a size that is not a multiple of the block rounds up (a 5 x 3 DXT1
// image takes 2 x 1 blocks, 16 bytes). For a square side s that is a multiple of the
// block this is s*s/2 for DXT1, ETC_RGB4 and PVRTC_RGB4, s*s/4 for PVRTC_RGB2,
// ((s+7)/8)^2 * 16 for ASTC_RGBA_8x8, s*s*4 for RGBA32 and s*s*3/2 for YUV420 (an odd
// side: s*s + 2 * ((s+1)/2)^2, its planes being whole). PVRTC has no minimum
// beyond one whole word: an image smaller than a word takes that one word.
// Empty when a side is negative or the size does not fit in size_t; 0 for an empty image.
std::optional<std::size_t> ByteSize(Format format, int width, int height);

}  // namespace texture
