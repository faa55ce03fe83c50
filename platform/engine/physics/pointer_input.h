// Pointer picking in the scene: the collider (2D or 3D) under the pointer, for the
// pointer router (core/pointer_router.h), which sends the press and release hooks.
#pragma once

#include "platform/engine/core/engine_system.h"
#include "platform/engine/math/math.h"
#include "platform/engine/core/pointer_router.h"

namespace engine {

class GameObject;
class World;

// Created by the first collider (2D or 3D) to wake up, or GetSystem<PointerInput>();
// registers with the router in the scene layer, below the UI.
//
// A pick casts a ray from the main camera (Camera::Main) through the pointer, from
// its near plane to its far plane, against the 3D colliders and the 2D colliders
// alike, with the default ray mask (every layer but "Ignore Raycast"); the object of
// the nearest collider hit is picked. No main camera, or nothing hit: no object.
class PointerInput : public EngineSystem, public PointerPicker {
public:
    explicit PointerInput(World& world);

    // The object that got the current press (of any layer), or null.
    GameObject* PressedObject() const;
    // The scene object under the screen point, UI aside, or null.
    GameObject* Pick(const Vector2& screenPoint) const { return PickAt(screenPoint); }
    GameObject* PickAt(const Vector2& screenPoint) const override;

private:
    World& world_;
    PointerRouter& router_;
};

}  // namespace engine
