// PVRTC 1 (opaque RGB, 2 and 4 bits per pixel) encoding and decoding, written
// here because none of the field's packaged libraries encodes PVRTC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyd {

// `rgba` is size×size RGBA8; size a power of two, at least 16. The encoder is
// deliberately simple: per block a dark and a light colour from the pixels on
// either side of the block's mean brightness, then per pixel the modulation that
// best fits the colours the decoder will interpolate there. Returns false with
// `error` for an unsupported size.
bool EncodePvrtc(const uint8_t* rgba, uint32_t size, bool twoBpp, std::vector<uint8_t>* out,
                 std::string* error);
// Decodes size×size PVRTC blocks (layout as written by EncodePvrtc) to RGBA8.
bool DecodePvrtc(const uint8_t* blocks, size_t bytes, uint32_t size, bool twoBpp,
                 std::vector<uint8_t>* rgba, std::string* error);

}  // namespace zyd
