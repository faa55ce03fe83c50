// Block compression of RGBA8 images into the texture formats, through the field's
// libraries (libsquish, android-libetc1, astcenc) and our PVRTC encoder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/texture/texture_format.h"
#include "platform/texture/texture_result.h"

struct astcenc_context;

namespace texture {

// One per thread: it holds the ASTC compression context, which is costly to make and
// is made on the first ASTC encode.
class Encoder {
public:
    Encoder() = default;
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    Encoder(Encoder&& other) noexcept;
    Encoder& operator=(Encoder&& other) noexcept;

    // Encodes width x height RGBA8 pixels (row by row, rgba exactly width * height * 4
    // bytes) into *out, which then holds ByteSize(format, width, height) bytes. The RGB
    // formats drop alpha, except that libsquish's DXT1 turns pixels of alpha below 128
    // into its transparent colour; ASTC stores alpha as opaque. PVRTC needs power-of-two
    // sides of at least one word (see EncodePvrtc1). Errors: BadSize (a side negative or
    // above kMaxSide), InputSize, NotPowerOfTwo, TooSmall, Library; *out is then
    // unspecified.
    Result Encode(Format format, int width, int height, std::span<const std::uint8_t> rgba,
                  std::vector<std::uint8_t>* out);

private:
    astcenc_context* astc_ = nullptr;
};

}  // namespace texture
