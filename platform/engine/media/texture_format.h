// The texture formats the engine stores are the texture codec's (platform/texture):
// the engine's names for its format enum, names, block layouts and byte sizes.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/texture/texture_format.h"

namespace engine {

using TextureFormat = texture::Format;
using TextureBlockLayout = texture::BlockLayout;
using texture::BlockLayoutOf;

// The largest width or height a texture takes; larger sizes are refused with an error.
inline constexpr int kMaxTextureSide = texture::kMaxSide;

// "DXT1", "ETC_RGB4", "PVRTC_RGB2", "PVRTC_RGB4", "ASTC_RGBA_8x8", "RGBA32" or "YUV420".
inline const char* TextureFormatName(TextureFormat format) { return texture::FormatName(format); }
// False for the RGB formats: their pixels read back opaque.
inline bool TextureFormatHasAlpha(TextureFormat format) { return texture::FormatHasAlpha(format); }
// Bytes of one image without mip levels, in whole blocks (see texture::ByteSize).
inline std::optional<std::size_t> TextureByteSize(TextureFormat format, int width, int height) {
    return texture::ByteSize(format, width, height);
}

}  // namespace engine
