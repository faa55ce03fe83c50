// TextureCodec over libsquish, android-libetc1, astcenc and the in-house PVRTC.
#include "codec/tools/texture_codec.h"

#include <astcenc.h>
#include <etc1.h>
#include <squish.h>

#include "codec/tools/pvrtc.h"

namespace zyd {

// Turns square RGBA8 textures into one of several block-compressed encodings and back. Compress
// and Decompress both check the side here first, size their output, then branch on the encoding to
// the library that handles it. ASTC needs a context, which is costly enough to keep: each
// direction makes its own on first use, holds it in the object for later calls, and the destructor
// frees it. Nothing locks these contexts, so ASTC calls in the same direction on one object must
// not overlap.
bool TextureSizeSupported(Encoding encoding, uint32_t size, std::string* error) {
  if (size == 0 || size > kMaxTextureSize) {
    *error = "texture side must be 1.." + std::to_string(kMaxTextureSize);
    return false;
  }
  if ((encoding == Encoding::Dxt1 || encoding == Encoding::Etc1) && size % 4 != 0) {
    *error = "dxt1 and etc1 need a texture side that is a multiple of 4";
    return false;
  }
  // size & (size - 1) clears the lowest set bit, so only a power of two gives 0: 64 & 63 is 0,
  // while 48 & 47 is 32.
  if ((encoding == Encoding::Pvrtc2 || encoding == Encoding::Pvrtc4) &&
      (size < 16 || (size & (size - 1)) != 0)) {
    *error = "pvrtc needs a power-of-two texture side of at least 16";
    return false;
  }
  return true;
}

TextureCodec::TextureCodec() = default;

TextureCodec::~TextureCodec() {
  // A context exists only if an ASTC call in that direction succeeded in making one.
  if (compressor) astcenc_context_free(compressor);
  if (decompressor) astcenc_context_free(decompressor);
}

// Sets up 8x8 blocks for one thread, which is why the calls below pass thread index 0. Returns
// null on failure; the member then stays null and the next call tries again.
static astcenc_context* MakeAstc(bool decompressOnly) {
  astcenc_config config{};
  if (astcenc_config_init(ASTCENC_PRF_LDR, 8, 8, 1, ASTCENC_PRE_FASTEST,
                          decompressOnly ? ASTCENC_FLG_DECOMPRESS_ONLY : 0, &config) != ASTCENC_SUCCESS)
    return nullptr;
  astcenc_context* ctx = nullptr;
  if (astcenc_context_alloc(&config, 1, &ctx) != ASTCENC_SUCCESS) return nullptr;
  return ctx;
}

bool TextureCodec::Compress(const uint8_t* rgba, uint32_t size, Encoding encoding,
                            std::vector<uint8_t>* out, std::string* error) {
  if (!TextureSizeSupported(encoding, size, error)) return false;
  // The encoders write straight through out->data(), so the full size must be there beforehand.
  out->assign(TextureBytes(encoding, size), 0);
  switch (encoding) {
    case Encoding::Dxt1:
      squish::CompressImage(rgba, int(size), int(size), out->data(),
                            squish::kDxt1 | squish::kColourRangeFit);
      return true;
    case Encoding::Etc1: {
      // The ETC1 encoder is given 3 bytes a pixel, so alpha is dropped here.
      std::vector<uint8_t> rgb(size_t(size) * size * 3);
      for (size_t i = 0; i < size_t(size) * size; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
      if (etc1_encode_image(rgb.data(), size, size, 3, size * 3, out->data()) != 0) {
        *error = "etc1 encoding failed";
        return false;
      }
      return true;
    }
    case Encoding::Pvrtc2:
    case Encoding::Pvrtc4:
      return EncodePvrtc(rgba, size, encoding == Encoding::Pvrtc2, out, error);
    case Encoding::Astc8x8: {
      if (!compressor) compressor = MakeAstc(false);
      if (!compressor) {
        *error = "astcenc context failed";
        return false;
      }
      astcenc_image image{};
      image.dim_x = size;
      image.dim_y = size;
      image.dim_z = 1;
      image.data_type = ASTCENC_TYPE_U8;
      // astcenc_image has one non-const pointer type for both directions; compression only reads
      // through it. The array holds one pointer per depth slice, here one.
      void* slices[1] = {const_cast<uint8_t*>(rgba)};
      image.data = slices;
      // SWZ_1 encodes alpha as fully opaque, whatever the input holds.
      const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_1};
      const astcenc_error rc =
          astcenc_compress_image(compressor, &image, &swizzle, out->data(), out->size(), 0);
      // The context is reused, so it is reset before rc is examined; a failed image then leaves it
      // ready for the next one too.
      astcenc_compress_reset(compressor);
      if (rc != ASTCENC_SUCCESS) {
        *error = std::string("astc encoding failed: ") + astcenc_get_error_string(rc);
        return false;
      }
      return true;
    }
  }
  *error = "unknown encoding";
  return false;
}

bool TextureCodec::Decompress(const uint8_t* blocks, size_t bytes, uint32_t size,
                              Encoding encoding, std::vector<uint8_t>* rgba, std::string* error) {
  if (!TextureSizeSupported(encoding, size, error)) return false;
  // The squish and ETC1 decoders are not told the length of their input, so short data must be
  // stopped here. Extra bytes at the end are accepted.
  if (bytes < TextureBytes(encoding, size)) {
    *error = "texture data too short";
    return false;
  }
  // The 255 fill supplies the alpha for ETC1, whose loop below writes only the three colour bytes.
  rgba->assign(size_t(size) * size * 4, 255);
  switch (encoding) {
    case Encoding::Dxt1:
      squish::DecompressImage(rgba->data(), int(size), int(size), blocks, squish::kDxt1);
      return true;
    case Encoding::Etc1: {
      std::vector<uint8_t> rgb(size_t(size) * size * 3);
      if (etc1_decode_image(blocks, rgb.data(), size, size, 3, size * 3) != 0) {
        *error = "etc1 decoding failed";
        return false;
      }
      for (size_t i = 0; i < size_t(size) * size; ++i)
        for (int c = 0; c < 3; ++c) (*rgba)[i * 4 + c] = rgb[i * 3 + c];
      return true;
    }
    case Encoding::Pvrtc2:
    case Encoding::Pvrtc4:
      return DecodePvrtc(blocks, bytes, size, encoding == Encoding::Pvrtc2, rgba, error);
    case Encoding::Astc8x8: {
      if (!decompressor) decompressor = MakeAstc(true);
      if (!decompressor) {
        *error = "astcenc context failed";
        return false;
      }
      astcenc_image image{};
      image.dim_x = size;
      image.dim_y = size;
      image.dim_z = 1;
      image.data_type = ASTCENC_TYPE_U8;
      void* slices[1] = {rgba->data()};
      image.data = slices;
      // Unlike in Compress, alpha is taken from the data, so blocks made elsewhere keep theirs.
      const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
      // Passes the exact size for this side rather than bytes, leaving out anything trailing.
      const astcenc_error rc = astcenc_decompress_image(decompressor, blocks, TextureBytes(encoding, size),
                                                        &image, &swizzle, 0);
      astcenc_decompress_reset(decompressor);
      if (rc != ASTCENC_SUCCESS) {
        *error = std::string("astc decoding failed: ") + astcenc_get_error_string(rc);
        return false;
      }
      return true;
    }
  }
  *error = "unknown encoding";
  return false;
}

}  // namespace zyd
