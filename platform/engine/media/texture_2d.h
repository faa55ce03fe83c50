// 2D textures: a width, height and format without mip levels, raw-byte loading in the
// format's block layout, and pixel read-back as 8-bit RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math/color32.h"
#include "platform/engine/media/texture.h"
#include "platform/engine/media/texture_format.h"

namespace engine {

// Pixel (x, y) is column x of row y, row 0 being the first row of the data (the row a
// renderer shows at texture coordinate v = 0). A new texture holds zero bytes of its
// format. There are no mip levels: one image of TextureByteSize(format, width, height)
// bytes. Main thread only.
class Texture2D : public Texture {
public:
    // A negative side, a side above kMaxTextureSide or a size that does not fit in memory
    // logs an error and gives an empty 0 x 0 texture (which takes only 0 bytes).
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);

    TextureFormat Format() const { return format_; }

    // Copies bytes laid out exactly as the format stores them. A byte count other than the
    // format's size for this width and height (or no data for a non-zero count) is refused:
    // an error line, false, and the texture keeps its bytes and pixels.
    bool LoadRawTextureData(const void* data, std::size_t bytes);
    bool LoadRawTextureData(std::span<const std::uint8_t> data) { return LoadRawTextureData(data.data(), data.size()); }

    // Hands the current bytes to the renderer: it re-uploads when AppliedVersion changes.
    // Read-back does not wait for Apply.
    void Apply() { ++appliedVersion_; }
    std::uint64_t AppliedVersion() const { return appliedVersion_; }

    // The stored bytes, in the format's layout, for a renderer.
    std::span<const std::uint8_t> GetRawTextureData() const { return data_; }

    // Every pixel as 8-bit RGBA, width * height of them, row by row. Decoded on the first
    // call after a load and kept until the next load or SetPixels32; the reference stays
    // valid until then. The RGB formats read back with alpha 255. A texture that cannot be
    // decoded (a PVRTC side that is not a power of two) logs an error once and reads as
    // transparent black.
    const std::vector<Color32>& GetPixels32() const;
    // One pixel; coordinates outside the texture log an error and give transparent black.
    Color32 GetPixel32(int x, int y) const;

    // Replaces every pixel of an RGBA32 texture (width * height of them, row by row).
    // Refused with an error line and false for another format or another count.
    bool SetPixels32(std::span<const Color32> pixels);

protected:
    void OnDestroyed() override;

private:
    TextureFormat format_;
    std::vector<std::uint8_t> data_;
    std::uint64_t appliedVersion_ = 0;
    mutable std::vector<Color32> pixels_;
    mutable bool pixelsValid_ = false;
};

}  // namespace engine
