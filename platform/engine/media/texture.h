// The texture base: what every texture kind (2D textures, render textures) shares.
#pragma once

#include "platform/engine/core/object.h"

namespace engine {

enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture : public Object {
public:
    Texture() = default;
    Texture(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

protected:
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
