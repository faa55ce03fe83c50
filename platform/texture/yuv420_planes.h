// The planar 4:2:0 format (Format::YUV420): a decoded video picture as its planes, full-
// range BT.709, and its conversion to and from RGBA8 on the CPU (the renderer converts in
// its shader; these give what it shows, for read-back and for measuring).
#pragma once

#include <cstdint>
#include <span>

#include "platform/texture/texture_result.h"

namespace texture {

// Layout of a width x height image: the luma plane (width x height bytes, row by row),
// then the U plane and the V plane, each (width + 1) / 2 x (height + 1) / 2 bytes, chroma
// sample (x / 2, y / 2) taken over pixels 2x .. 2x + 1, 2y .. 2y + 1 (centred between
// them). Luma and chroma are 0..255, chroma centred on 128, BT.709 (Yuv709ToRgb).

// The RGBA (alpha 255) a renderer shows of the planes sampled at each pixel's centre: the
// pixel's luma, and its chroma interpolated linearly between the four nearest chroma
// samples' centres (weights 9, 3, 3, 1 sixteenths, rounded; edges clamped), as a GPU's
// bilinear sampling of the half-size planes gives it; then Yuv709ToRgb. (For an odd side a
// GPU's last column or row weighs its samples slightly otherwise.) Any bytes decode.
// Errors: BadSize (a side negative or above kMaxSide), InputSize, OutputSize. Any thread;
// no allocation.
Result DecodeYuv420(int width, int height, std::span<const std::uint8_t> planes, std::span<std::uint8_t> rgba);

// The planes of an RGBA8 picture (alpha ignored): each pixel's luma, each chroma sample
// the rounded mean of the U and V of the pixels it covers, full-range BT.709. Errors as
// DecodeYuv420 (InputSize for the RGBA, OutputSize for the planes).
Result EncodeYuv420(int width, int height, std::span<const std::uint8_t> rgba, std::span<std::uint8_t> planes);

}  // namespace texture
