// PVRTC1 encoding (opaque RGB, 2 and 4 bits per pixel), written here because none of
// the field's packaged libraries encodes PVRTC.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/texture/texture_result.h"

namespace texture {

// Encodes width x height RGBA8 pixels (alpha ignored) into *out, ByteSize of the PVRTC
// format bytes, in the layout DecodePvrtc1 reads. Both sides must be powers of two of
// at least one word (8 x 4 pixels at 2 bpp, 4 x 4 at 4 bpp). The encoder is
// deliberately simple: per word a dark and a light opaque colour from the pixels on
// either side of the word's mean brightness, then per pixel the modulation value that
// best fits the colours the decoder will interpolate there; the modulation flag stays
// clear. Errors: NotPowerOfTwo, TooSmall, InputSize (rgba not width * height * 4 bytes).
// Any thread.
Result EncodePvrtc1(std::span<const std::uint8_t> rgba, int width, int height, bool twoBitsPerPixel,
                    std::vector<std::uint8_t>* out);

}  // namespace texture
