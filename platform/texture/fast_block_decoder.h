// Integer DXT1 and ETC1 decoders with no outside library, beside the real-time encoders:
// the volumetric codec measures what a player shows of the blocks it delivers without
// linking the field libraries (a second copy of them in its shared library).
#pragma once

#include <cstdint>
#include <span>

#include "platform/texture/texture_result.h"

namespace texture {

// Decodes width x height pixels of DXT1 or ETC_RGB4 blocks (exactly ByteSize(format,
// width, height) bytes, in that format's block layout) into rgba (exactly width * height *
// 4 bytes, row by row), giving the same bytes as Decode (libsquish, android-libetc1):
// DXT1's three-colour blocks included (their fourth colour transparent black), ETC1 opaque.
// Any bytes decode (the input may be untrusted). Errors: BadSize (a side negative or above
// kMaxSide), InputSize, OutputSize; rgba is then unspecified. Any thread; no allocation.
Result DecodeDxt1Fast(int width, int height, std::span<const std::uint8_t> blocks, std::span<std::uint8_t> rgba);
Result DecodeEtc1Fast(int width, int height, std::span<const std::uint8_t> blocks, std::span<std::uint8_t> rgba);

}  // namespace texture
