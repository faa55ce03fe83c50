// Canvases: the root of a UI tree, laid over the whole screen, and the walk over
// the UI trees in the order they are drawn.
#pragma once

#include <functional>

#include "platform/engine/core/component.h"

namespace engine {

class GameObject;
class Transform;
class World;

// A canvas drawn over the screen (the UI is drawn after the cameras). A canvas with
// no canvas above it is a root canvas: its rectangle is the screen, one canvas unit
// per pixel or per its CanvasScaler's factor (canvas_scaler.h), whatever its own Transform and RectTransform say (its
// position, scale, anchors and size are not used, so the UI fits every screen
// size); its pivot sits at that fraction of the screen. A canvas below another is
// part of the outer canvas's tree. Root canvases with a higher sortingOrder lie on
// top; equal orders lie in creation order, later on top.
//
// Everything below a root canvas is UI, laid out in the canvas's space
// (rect_transform.h): objects with a RectTransform, and texts without one, which
// are placed at their origin in that space and are no 3D text. A canvas itself
// draws nothing and takes no press; only the graphics in its tree do (sprites and
// texts, ui_raycaster.h).
//
// The first canvas to wake makes the UI raycaster, which routes presses on its
// elements (ui_raycaster.h), and the layout pass (ui_layout.h).
class Canvas : public Component {
public:
    int sortingOrder = 0;

    bool IsRootCanvas() const;

    // The root canvas whose tree holds t (t's own canvas included), or null when t
    // lies under no canvas. Disabled canvases count: they still own their trees.
    static const Canvas* RootOf(const Transform& t);

    // Calls visit for every object of the UI, in the order it is drawn (the last
    // one visited lies on top): the enabled root canvases on active objects by
    // sortingOrder, equal orders in creation order; in each tree depth first in
    // sibling order, a parent before its children. Objects inactive in the
    // hierarchy are skipped with their children. Drawing and presses both follow
    // this order, so the element a press reaches is the one drawn under it.
    static void ForEachUiObject(const World& world, const std::function<void(GameObject&)>& visit);

    void Awake() override;
};

}  // namespace engine
