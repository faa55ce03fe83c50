// Block compression of RGBA images into the sequence encodings and back, through
// the field's libraries (libsquish, android-libetc1, astcenc) and our PVRTC.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/format/zyd_format.h"

struct astcenc_context;

namespace zyd {

// Checks that a square texture of side `size` can be stored in `encoding` with
// the byte count TextureBytes() gives (multiples of 4; powers of two for PVRTC).
bool TextureSizeSupported(Encoding encoding, uint32_t size, std::string* error);

// One per thread: holds the ASTC contexts, which are costly to make.
class TextureCodec {
 public:
  TextureCodec();
  ~TextureCodec();
  TextureCodec(const TextureCodec&) = delete;
  TextureCodec& operator=(const TextureCodec&) = delete;

  // `rgba` is size×size RGBA8 (alpha ignored). Writes TextureBytes(encoding, size).
  bool Compress(const uint8_t* rgba, uint32_t size, Encoding encoding, std::vector<uint8_t>* out,
                std::string* error);
  // The inverse, for dumps and tests.
  bool Decompress(const uint8_t* blocks, size_t bytes, uint32_t size, Encoding encoding,
                  std::vector<uint8_t>* rgba, std::string* error);

 private:
  astcenc_context* compressor = nullptr;
  astcenc_context* decompressor = nullptr;
};

}  // namespace zyd
