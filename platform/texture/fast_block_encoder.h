// Real-time block encoders, RGBA8 to DXT1 and to ETC1: a picture of 1024 x 1024 in a few
// milliseconds on one core, for textures made while playing (a decoded video picture).
// They trade a little quality for about a hundred times the speed of the field libraries'
// fastest settings (see Encoder for the offline encoders).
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

}  // namespace texture
