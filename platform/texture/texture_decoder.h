// Decoding of every texture format to 8-bit RGBA: DXT1 through libsquish, ETC1 through
// android-libetc1, ASTC 8x8 through astcenc, PVRTC and YUV420 through our own decoders.
#pragma once

#include <cstdint>
#include <span>

#include "platform/texture/texture_format.h"
#include "platform/texture/texture_result.h"

namespace texture {

// Decodes a width x height image of the format into rgba: width * height pixels of four
// bytes (R, G, B, A), row by row in data order (row 0 is the first row of the data).
// data must be exactly ByteSize(format, width, height) bytes and rgba exactly
// width * height * 4. The pixels carry what the block encoding says, alpha included (a
// DXT1 three-colour block's fourth colour is transparent black; an RGB format's user
// makes it opaque if it wants). Any byte pattern decodes: the input may be untrusted
// (ASTC shows invalid blocks in its error colour, magenta).
// Errors: BadSize (a negative side), InputSize, OutputSize, NotPowerOfTwo (a PVRTC side)
// and Library; rgba is then unspecified. An empty image succeeds and writes nothing.
// Any thread: ASTC decoding shares one process-wide context behind a lock.
Result Decode(Format format, int width, int height, std::span<const std::uint8_t> data,
              std::span<std::uint8_t> rgba);

}  // namespace texture
