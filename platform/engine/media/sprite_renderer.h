// The sprite renderer: draws a sprite tinted by a colour.
#pragma once

#include <memory>

#include "platform/engine/media/renderer.h"
#include "platform/engine/media/sprite.h"

namespace engine {

// sprite may be none (nothing is drawn); color multiplies the sprite's pixels.
class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();

private:
    void LiveChanged(bool live) override;  // joins the render list (media/render_list.h)
};

}  // namespace engine
