// Pointer picking: presses of the primary button reach the collider under the
// pointer as OnPointerDown, and the matching release as OnPointerUp.
#pragma once

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/math.h"
#include "platform/engine/core/object.h"

namespace engine {

class GameObject;
class World;

// Created by the first collider (2D or 3D) to wake up, or GetSystem<PointerInput>().
//
// At the start of each frame, once the frame's input is in place: on a press of
// mouse button 0 (which the first touch emulates) it casts a ray from the main
// camera (Camera::Main) through the pointer, from its near plane to its far plane,
// against the 3D colliders and the 2D colliders alike, with the default ray mask
// (every layer but "Ignore Raycast"), and the object of the nearest collider hit
// gets OnPointerDown on each of its enabled components. On a release of button 0
// the object that got the press gets OnPointerUp, wherever the pointer is then, as
// long as it still exists. A press and a release in the same frame make a press
// followed by its release. A press with no main camera or over nothing picks
// nothing, and its release goes nowhere.
class PointerInput : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::PointerInput; }
    explicit PointerInput(World& world);

    // The object that got the current press, or null.
    GameObject* PressedObject() const { return pressed_.Get(); }
    // The object under the screen point as a press there would pick it, or null.
    GameObject* Pick(const Vector2& screenPoint) const;

    void OnFrameBegin(World& world) override;

private:
    void Send(GameObject& target, bool down);

    World& world_;
    Ref<GameObject> pressed_;
};

}  // namespace engine
