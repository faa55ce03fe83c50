// Canvases: the root of a UI tree, laid over the whole screen.
#pragma once

#include "platform/engine/core/component.h"

namespace engine {

// A canvas drawn over the screen (the UI is drawn after the cameras). A canvas with
// no canvas above it is a root canvas: its rectangle is the screen, in pixels, one
// canvas unit per pixel, whatever its own RectTransform's anchors and size say; its
// pivot sits at that fraction of the screen. A canvas below another is part of the
// outer canvas's tree. Root canvases with a higher sortingOrder lie on top; equal
// orders lie in creation order, later on top.
//
// The first canvas to wake makes the UI raycaster, which routes presses on its
// elements (ui_raycaster.h).
class Canvas : public Component {
public:
    int sortingOrder = 0;

    bool IsRootCanvas() const;

    void Awake() override;
};

}  // namespace engine
