// The screen-space layer over every camera: the canvases' UI (sprites and texts),
// then the immediate-mode GUI's boxes, buttons and labels in the order they were
// called.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/render/gl_resources.h"

namespace engine {

class GameObject;
class World;

// The UI is what lies in the trees of enabled root canvases (ui/canvas.h), drawn in
// the canvases' order, each tree depth first; nothing outside a canvas is drawn
// here. Each element lies where its RectTransform's ScreenRect says, in screen
// pixels from the bottom left, the same rectangle presses are found in: a sprite
// fills its rectangle, tinted by the renderer's colour (mirrored by a negative
// scale); a text starts at the rectangle's top left, or at its own origin when it
// has no RectTransform, at its font size in canvas units (14 when 0) times the
// scale down to it, in screen pixels (at most 256). GUI coordinates start at the
// top left: a label's text starts at its rectangle's top left, a button's is
// centred, a box's is centred along its top. Texts break lines at "\n" and are not
// clipped.
class OverlayPass {
public:
    explicit OverlayPass(GlResources& device) : device_(device) {}
    void Draw(World& world, const DrawTarget& screen);
    std::uint64_t DrawCalls() const { return drawCalls_; }
    // The UI objects the last Draw drew, in draw order.
    const std::vector<const GameObject*>& Drawn() const { return drawn_; }

private:
    void DrawUi(World& world, const DrawTarget& screen);
    void DrawGui(World& world, const DrawTarget& screen);

    GlResources& device_;
    std::uint64_t drawCalls_ = 0;
    std::vector<const GameObject*> drawn_;
};

}  // namespace engine
