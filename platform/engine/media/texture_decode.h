// Decoding of every texture format to 8-bit RGBA: DXT1 through libsquish, ETC1 through
// android-libetc1, ASTC 8x8 through astcenc, PVRTC through our own decoder.
#pragma once

#include <cstdint>
#include <span>

#include "platform/engine/core/color32.h"
#include "platform/engine/media/texture_format.h"

namespace engine {

// Decodes a width x height image of the format into out (width * height pixels, row by
// row in data order: row 0 is the first row of the data). data must be exactly
// TextureByteSize(format, width, height) bytes. The pixels carry what the block encoding
// says, alpha included (a DXT1 three-colour block's fourth colour is transparent black);
// Texture2D makes the RGB formats opaque on top of this. Any byte pattern decodes (ASTC
// shows invalid blocks in its error colour, magenta).
// Returns false with an error line, out then unspecified, when the sizes do not fit, a
// PVRTC side is not a power of two or a library fails. Main thread or any one thread at
// a time: the ASTC context is shared by the process and guarded by a lock.
bool DecodeTexture(TextureFormat format, int width, int height, std::span<const std::uint8_t> data,
                   std::span<Color32> out);

}  // namespace engine
