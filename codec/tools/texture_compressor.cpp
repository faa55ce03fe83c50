// TextureCompressor: the codec's size rules, then the shared texture encoder and decoder.
#include "codec/tools/texture_compressor.h"

#include <span>

#include "platform/texture/texture_decoder.h"

namespace zyd {

// Maps a stored encoding to the shared texture library's format and wraps that library's encoder
// and decoder behind the sequence's own size check. Both directions run TextureSizeSupported
// first, so a bad side fails with a message before any pixel is touched. The encoder is kept
// between calls, while decoding goes through a free function.
texture::Format TextureFormatOf(Encoding encoding) {
    switch (encoding) {
        case Encoding::Dxt1:
            return texture::Format::DXT1;
        case Encoding::Etc1:
            return texture::Format::ETC_RGB4;
        case Encoding::Pvrtc2:
            return texture::Format::PVRTC_RGB2;
        case Encoding::Pvrtc4:
            return texture::Format::PVRTC_RGB4;
        case Encoding::Astc8x8:
            return texture::Format::ASTC_RGBA_8x8;
        case Encoding::Rgba32:
            return texture::Format::RGBA32;
        case Encoding::Yuv420:
            return texture::Format::YUV420;
    }
    return texture::Format::ETC_RGB4;
}

bool TextureSizeSupported(Encoding encoding, uint32_t size, std::string* error) {
    // The range comes first, so that TextureSideAllowed is asked only about sides from 1 to
    // kMaxTextureSize.
    if (size == 0 || size > kMaxTextureSize) {
        *error = "texture side must be 1.." + std::to_string(kMaxTextureSize);
        return false;
    }
    return TextureSideAllowed(encoding, size, error);
}

bool TextureCompressor::Compress(const uint8_t* rgba, uint32_t size, Encoding encoding, std::vector<uint8_t>* out,
                            std::string* error) {
    if (!TextureSizeSupported(encoding, size, error)) return false;
    const int side = int(size);
    const texture::Result result =
        encoder.Encode(TextureFormatOf(encoding), side, side, {rgba, size_t(size) * size * 4}, out);
    if (!result) {
        *error = result.message;
        return false;
    }
    return true;
}

bool TextureCompressor::Decompress(const uint8_t* blocks, size_t bytes, uint32_t size, Encoding encoding,
                              std::vector<uint8_t>* rgba, std::string* error) {
    if (!TextureSizeSupported(encoding, size, error)) return false;
    // Surplus bytes are allowed and ignored: only the first `need` are passed on.
    const size_t need = TextureBytes(encoding, size);
    if (bytes < need) {
        *error = "texture data too short";
        return false;
    }
    // The buffer gets its full size before Decode fills it: a side of 16 takes 16 * 16 * 4 = 1024
    // bytes, all 255 at the start.
    rgba->assign(size_t(size) * size * 4, 255);
    const int side = int(size);
    const texture::Result result = texture::Decode(TextureFormatOf(encoding), side, side, {blocks, need}, *rgba);
    if (!result) {
        *error = result.message;
        return false;
    }
    return true;
}

}  // namespace zyd
