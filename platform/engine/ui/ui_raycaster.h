// Presses on UI graphics: the topmost UI graphic under the pointer, for the
// pointer router (core/pointer_router.h), which asks the UI before the scene.
#pragma once

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/pointer_router.h"

namespace engine {

class World;

// Made by the first canvas to wake; registers with the router in the UI layer.
//
// The candidates are the graphics of the UI: objects showing an enabled
// SpriteRenderer (with or without a sprite, so a clear one is an invisible hit
// area) or an enabled TextMesh, with an enabled RectTransform whose raycastTarget is
// set, in the tree of an enabled root canvas (canvas.h). A canvas or a rectangle
// without a graphic never takes a press, a button included: give it an image. The
// topmost candidate under the point is the one drawn last (Canvas::ForEachUiObject:
// canvases by sorting order, then creation; within a canvas, a child over its
// parent and a later sibling over an earlier one). Its object gets the press; a
// press on no graphic falls through to the scene.
class UiRaycaster : public EngineSystem, public PointerPicker {
public:
    explicit UiRaycaster(World& world);

    GameObject* PickAt(const Vector2& screenPoint) const override;
    // Whether the object is a candidate (as above, its canvas aside).
    static bool IsCandidate(const GameObject& go);

private:
    World& world_;
};

}  // namespace engine
