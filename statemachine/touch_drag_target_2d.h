// Dragging an object with a 2D collider by one finger of the multi-touch input.
#pragma once

#include "platform/engine/math/math.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// On entering: the target's world Z (and X, Y when frozen then) is kept. Each
// frame with touches: a finger that touches down with the nearest 2D hit (default
// mask) on dragTarget takes the drag (the last such in the frame wins), at the
// depth of the target in front of the main camera; afterwards only that finger's
// moves move the target (world position, Z always held, X/Y freezes applied), and
// its end or cancel ends the drag, without an event. Other fingers are ignored.
// Never finishes by itself.
class TouchDragTarget2D : public fsm::StateAction {
public:
    fsm::OwnerDefault dragTarget;
    fsm::BoolParam calculateBias{true};
    fsm::BoolParam freezeX, freezeY;
    fsm::BoolParam freezeZ;  // no effect: Z is always held

    void OnEnter() override;
    void OnUpdate() override;
    static void Register(fsm::ActionRegistry& registry);

    bool IsDragging() const { return isDragging; }
    int FingerId() const { return fingerId; }

private:
    void LookForDrag();
    void Move();

    engine::Vector3 newPos{0, 0, 0};
    float originalX = 0, originalY = 0, originalZ = 0;
    engine::Vector3 posBias{0, 0, 0};
    bool isDragging = false;
    int fingerId = -1;
    float firstTouchZ = 0;
    engine::Vector3 tempCamMousePos{0, 0, 0};
};

}  // namespace ardeno::statemachine
