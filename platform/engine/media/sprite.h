// Sprites: a rectangle of a texture drawn as a 2D picture.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/math/math.h"
#include "platform/engine/core/object.h"
#include "platform/engine/media/texture.h"

namespace engine {

// rect is in texture pixels (bottom-left origin); pivot is relative to the rect
// (0.5, 0.5 = its centre); pixelsPerUnit maps pixels to world units.
class Sprite : public Object {
public:
    Sprite() = default;
    Sprite(std::string name, std::shared_ptr<Texture> source, Rect area, Vector2 origin = {0.5f, 0.5f},
           float unitPixels = 100)
        : Object(std::move(name)), texture(std::move(source)), rect(area), pivot(origin), pixelsPerUnit(unitPixels) {}

    std::shared_ptr<Texture> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
};

}  // namespace engine
