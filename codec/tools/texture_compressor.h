// The sequence's textures in and out of their stored encodings: the codec's rules for
// a texture side, over the shared texture codec (platform/texture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/zyd_format.h"
#include "platform/texture/texture_encoder.h"
#include "platform/texture/texture_format.h"

namespace zyd {

// The texture codec's format for a stored encoding.
texture::Format TextureFormatOf(Encoding encoding);

// Checks that a square texture of side `size` can be stored in `encoding`: within the
// format's limits and by the rule of TextureSideAllowed (the reader's own rule).
bool TextureSizeSupported(Encoding encoding, uint32_t size, std::string* error);

// One per thread: its encoder holds the ASTC context, which is costly to make.
class TextureCompressor {
public:
    // `rgba` is size×size RGBA8 (alpha ignored). Writes TextureBytes(encoding, size).
    bool Compress(const uint8_t* rgba, uint32_t size, Encoding encoding, std::vector<uint8_t>* out, std::string* error);
    // The inverse, for dumps and tests: `bytes` holds at least TextureBytes(encoding,
    // size); the RGBA8 pixels as the block encoding gives them.
    bool Decompress(const uint8_t* blocks, size_t bytes, uint32_t size, Encoding encoding, std::vector<uint8_t>* rgba,
                    std::string* error);

private:
    texture::Encoder encoder;
};

}  // namespace zyd
