// Real-time block encoders, RGBA8 to DXT1 and to ETC1: a picture of 1024 x 1024 in a few
// milliseconds on one core, for textures made while playing (a decoded video picture).
// They trade a little quality for about a hundred times the speed of the field libraries'
// fastest settings (see Encoder for the offline encoders). Each also takes 8-bit YUV 4:2:0
// planes straight from a video decoder, so that no RGBA picture is made in between.
#pragma once

#include <cstdint>
#include <span>

#include "platform/texture/texture_result.h"

namespace texture {

// Encodes width x height RGBA8 pixels (row by row, rgba exactly width * height * 4 bytes)
// into out, exactly ByteSize(DXT1 / ETC_RGB4, width, height) bytes, in the block layout
// of that format. Alpha is ignored (every DXT1 block is a four-colour opaque block, or a
// solid one). Sides that are not a multiple of 4 repeat the last row and column into the
// edge blocks. Errors: BadSize (a side negative or above kMaxSide), InputSize, OutputSize;
// out is then unspecified. Any thread; no allocation.
//
// DXT1: endpoints from the block's colour bounding box (its diagonal turned to follow the
// colours' correlation, inset by a sixteenth), indices by projection on the endpoint line,
// then one least-squares refit of the endpoints, kept when it lowers the block's error.
Result EncodeDxt1Fast(int width, int height, std::span<const std::uint8_t> rgba, std::span<std::uint8_t> out);

// ETC1: per block the flip whose two halves vary least around their means, each half's
// base colour its mean (differential mode when the two bases are close enough, else
// individual), then the modifier table that fits the half's luminance offsets best.
Result EncodeEtc1Fast(int width, int height, std::span<const std::uint8_t> rgba, std::span<std::uint8_t> out);

// A picture as 8-bit planes, full-range BT.709 (luma and chroma 0..255, chroma centred on
// 128), chroma halved both ways: u and v hold (width + 1) / 2 x (height + 1) / 2 samples,
// chroma sample (x / 2, y / 2) belonging to pixel (x, y). Each plane's rows lie stride
// bytes apart (at least the row's samples), its span holds at least
// stride * (rows - 1) + samples per row bytes.
struct Yuv420Planes {
    std::span<const std::uint8_t> y, u, v;
    int yStride = 0, uStride = 0, vStride = 0;
};

// The colour the YUV encoders see for one pixel: full-range BT.709 to RGB, each channel
// luma plus a chroma offset rounded in 16-bit fixed point, clamped to 0..255.
struct Rgb8 {
    std::uint8_t r, g, b;
};
Rgb8 Yuv709ToRgb(int y, int u, int v);

// EncodeDxt1Fast and EncodeEtc1Fast of the picture the planes hold (each pixel as
// Yuv709ToRgb gives it, so the blocks are exactly those of the RGBA encoders on that
// picture), read from the planes block row by block row. Errors: BadSize (as above),
// InputSize (a stride below its row, or a plane's span too short), OutputSize; out is then
// unspecified. Any thread; no allocation.
Result EncodeDxt1FastFromYuv420(int width, int height, const Yuv420Planes& planes, std::span<std::uint8_t> out);
Result EncodeEtc1FastFromYuv420(int width, int height, const Yuv420Planes& planes, std::span<std::uint8_t> out);

}  // namespace texture
