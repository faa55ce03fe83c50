// PVRTC1 decoding (2 and 4 bits per pixel) to 8-bit RGBA.
//
// Written here rather than taken from a library: no Debian package decodes PVRTC, and the
// format is small enough to follow its public description exactly. What it implements:
// 64-bit little-endian words in reflected Morton order (bits of the word row in the lower
// place of each interleaved pair); in each word 32 bits of modulation data, then colour A
// (opaque RGB 554 or translucent ARGB 3443) with the modulation flag in its lowest bit,
// then colour B (opaque RGB 555 or translucent ARGB 3444). Both colours are taken as ARGB
// 4555 (bit replication, 3-bit alpha padded with a zero bit, opaque alpha 15) and upscaled
// bilinearly from the word centres, wrapping round the image edges, then blended per pixel
// as (A * (8 - w) + B * w) / 8, rounded down.
// Weights: at 4 bpp the 2-bit values give 0, 3, 5, 8, or with the modulation flag set
// 0, 4, 4 with alpha 0 ("punch-through"), 8. At 2 bpp without the flag every pixel has one
// bit (A or B); with the flag half the pixels, in a checkerboard, carry 2-bit values with
// the punch-through weights, and the others take the mean of their neighbours' weights:
// all four (bit 0 of the modulation data clear), or the two horizontal ones (bit 0 set,
// bit 20 clear) or the two vertical ones (both set); the values whose low bit serves as a
// flag repeat their high bit.
#pragma once

#include <cstdint>
#include <span>

#include "platform/texture/texture_result.h"

namespace texture {

// Decodes a width x height PVRTC1 image into rgba (width * height pixels of four bytes,
// row by row from the first row of the data). data holds whole words covering the image
// (at least one), exactly ByteSize of the format. Width and height must be powers of
// two, as the word order needs; an image smaller than one word is the top-left part of
// that word. Errors, with rgba untouched: NotPowerOfTwo, InputSize, OutputSize.
// Input may be untrusted: every byte pattern decodes to some colour. Any thread.
Result DecodePvrtc1(std::span<const std::uint8_t> data, int width, int height, bool twoBitsPerPixel,
                    std::span<std::uint8_t> rgba);

}  // namespace texture
