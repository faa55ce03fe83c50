// Presses on UI rectangles: the topmost UI element under the pointer, for the
// pointer router (core/pointer_router.h), which asks the UI before the scene.
#pragma once

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/pointer_router.h"

namespace engine {

class World;

// Made by the first canvas to wake; registers with the router in the UI layer.
//
// The candidates are the enabled RectTransforms with raycastTarget set, on objects
// active in the hierarchy, under an enabled root canvas (the canvas's own rectangle,
// the whole screen, included). The topmost is the one drawn last: canvases by
// sorting order, then creation; within a canvas, depth first in sibling order, so a
// child lies over its parent and a later sibling over an earlier one. Its object
// gets the press; a press on no element falls through to the scene.
class UiRaycaster : public EngineSystem, public PointerPicker {
public:
    explicit UiRaycaster(World& world);

    GameObject* PickAt(const Vector2& screenPoint) const override;

private:
    World& world_;
};

}  // namespace engine
