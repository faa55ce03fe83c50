// The screen-space layer over every camera: UI rectangles (objects with a
// RectTransform showing a sprite or a text), then the immediate-mode GUI's boxes,
// buttons and labels in the order they were called.
#pragma once

#include <cstdint>

#include "platform/engine/render/render_device.h"

namespace engine {

class World;

// UI rectangles are laid out in screen pixels from the bottom left (a root
// RectTransform's position is its pivot's pixel); a sprite fills its rectangle,
// tinted by the renderer's colour; a text starts at the rectangle's top left at its
// font size in pixels (14 when 0). GUI coordinates start at the top left: a label's
// text starts at its rectangle's top left, a button's is centred, a box's is centred
// along its top. Texts break lines at "\n" and are not clipped.
class OverlayPass {
public:
    explicit OverlayPass(RenderDevice& device) : device_(device) {}
    void Draw(World& world, const DrawTarget& screen);
    std::uint64_t DrawCalls() const { return drawCalls_; }

private:
    void DrawUi(World& world, const DrawTarget& screen);
    void DrawGui(World& world, const DrawTarget& screen);

    RenderDevice& device_;
    std::uint64_t drawCalls_ = 0;
};

}  // namespace engine
