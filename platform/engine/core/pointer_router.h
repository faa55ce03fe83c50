// Pointer routing: presses of the primary button reach the object under the pointer
// as OnPointerDown, and the matching release as OnPointerUp. Which object is under
// the pointer is asked of pickers in layers (the UI above the scene), so the router
// knows neither UI rectangles nor colliders.
#pragma once

#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/math/math.h"
#include "platform/engine/core/object.h"

namespace engine {

class GameObject;
class World;

// The layers a press is offered to, topmost first: the UI is drawn over the scene,
// so a press on a UI element never reaches a collider behind it.
enum class PickLayer : int { Ui = 0, Scene = 1 };

// Finds the object under a screen point (pixels, bottom left origin) in its layer,
// or null. Pickers are engine systems that register with the router when they are
// made and live as long as the world.
class PointerPicker {
public:
    virtual ~PointerPicker() = default;
    virtual GameObject* PickAt(const Vector2& screenPoint) const = 0;
};

// Created by the first picker (GetSystem<PointerRouter>()).
//
// At the start of each frame, once the frame's input is in place: on a press of
// mouse button 0 (which the first touch emulates) the pickers are asked in layer
// order (in registration order within a layer) and the first object found gets
// OnPointerDown on each of its enabled components. On a release of button 0 the
// object that got the press gets OnPointerUp, wherever the pointer is then, as long
// as it still exists. A press and a release in the same frame make a press followed
// by its release. A press over nothing picks nothing, and its release goes nowhere.
class PointerRouter : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::PointerInput; }
    explicit PointerRouter(World& world) : world_(world) {}

    void AddPicker(const PointerPicker& picker, PickLayer layer);

    // The object that got the current press, or null.
    GameObject* PressedObject() const { return pressed_.Get(); }
    // The object a press at the screen point would reach, or null.
    GameObject* Pick(const Vector2& screenPoint) const;

    void OnFrameBegin(World& world) override;

private:
    struct Entry {
        const PointerPicker* picker;
        PickLayer layer;
    };
    void Send(GameObject& target, bool down);

    World& world_;
    std::vector<Entry> pickers_;  // by layer, then registration
    Ref<GameObject> pressed_;
};

}  // namespace engine
