// RenderTexture: size checks and the pixel store's life.
#include "platform/engine/media/render_texture.h"

#include <string>

#include "platform/engine/core/log.h"
#include "platform/engine/media/texture_format.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture(width, height), depthBits_(depthBits), format_(format) {
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        LogError("RenderTexture: cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                 " render texture (sides 0 to " + std::to_string(kMaxTextureSide) + "); it is empty");
        width_ = 0;
        height_ = 0;
    }
}

bool RenderTexture::Create() {
    if (created_) return true;
    if (width_ == 0 || height_ == 0) {
        LogError("RenderTexture.Create: a " + std::to_string(width_) + "x" + std::to_string(height_) +
                 " render texture has no pixels to create");
        return false;
    }
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32{});
    created_ = true;
    return true;
}

void RenderTexture::Release() {
    pixels_ = {};
    created_ = false;
}

}  // namespace engine
