// Texture2D: byte storage, size checks and decoded read-back.
#include "platform/engine/media/texture_2d.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/engine/core/log.h"
#include "platform/texture/texture_decoder.h"

namespace engine {
namespace {

std::string Describe(TextureFormat format, int width, int height) {
    return std::string(TextureFormatName(format)) + " " + std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format) : Texture(width, height), format_(format) {
    const std::optional<std::size_t> bytes = TextureByteSize(format, width, height);
    if (!bytes || width > kMaxTextureSide || height > kMaxTextureSide) {
        LogError("Texture2D: cannot make a " + Describe(format, width, height) + " texture (sides 0 to " +
                 std::to_string(kMaxTextureSide) + "); it is empty");
        width_ = 0;
        height_ = 0;
        return;
    }
    data_.assign(*bytes, 0);
}

bool Texture2D::LoadRawTextureData(const void* data, std::size_t bytes) {
    if (bytes != data_.size() || (data == nullptr && bytes != 0)) {
        LogError("Texture2D.LoadRawTextureData: " + Describe(format_, width_, height_) + " takes " +
                 std::to_string(data_.size()) + " bytes, got " + std::to_string(bytes) +
                 (data == nullptr ? " and no data" : ""));
        return false;
    }
    if (bytes != 0) std::memcpy(data_.data(), data, bytes);
    pixelsValid_ = false;
    return true;
}

const std::vector<Color32>& Texture2D::GetPixels32() const {
    if (pixelsValid_) return pixels_;
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    pixels_.assign(count, Color32{});
    static_assert(sizeof(Color32) == 4, "read-back decodes straight into the pixels as RGBA bytes");
    const std::span<std::uint8_t> rgba(reinterpret_cast<std::uint8_t*>(pixels_.data()), count * 4);
    if (const texture::Result decoded = texture::Decode(format_, width_, height_, data_, rgba); !decoded) {
        LogError("Texture2D.GetPixels32: " + decoded.message);
        std::fill(pixels_.begin(), pixels_.end(), Color32{});
    } else if (!TextureFormatHasAlpha(format_)) {
        for (Color32& p : pixels_) p.a = 255;
    }
    pixelsValid_ = true;
    return pixels_;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        LogError("Texture2D.GetPixel32: (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                 std::to_string(width_) + "x" + std::to_string(height_) + " texture");
        return {};
    }
    return GetPixels32()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (format_ != TextureFormat::RGBA32) {
        LogError("Texture2D.SetPixels32: only RGBA32 textures take pixels, this one is " +
                 std::string(TextureFormatName(format_)));
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (pixels.size() != count) {
        LogError("Texture2D.SetPixels32: " + Describe(format_, width_, height_) + " takes " + std::to_string(count) +
                 " pixels, got " + std::to_string(pixels.size()));
        return false;
    }
    if (count != 0) std::memcpy(data_.data(), pixels.data(), count * sizeof(Color32));
    pixels_.assign(pixels.begin(), pixels.end());
    pixelsValid_ = true;
    return true;
}

void Texture2D::OnDestroyed() {
    data_ = {};
    pixels_ = {};
    pixelsValid_ = false;
}

}  // namespace engine
