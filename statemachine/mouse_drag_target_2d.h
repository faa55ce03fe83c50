// Dragging an object with a 2D collider by the primary mouse button (on a phone,
// the mouse emulation of the first touch).
#pragma once

#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/core/transform.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// Each frame while its state is active: a drag in progress moves the grabbed
// transform to the pointer converted at depth 0 through the main camera (plus the
// grab offset with calculateBias, then freezes, then range limits; written as its
// local position), and ends on the release frame with draggingEndEvent to the own
// machine. A press then walks every 2D collider the pointer's ray meets (masked by
// layerMask, see LayerMaskBits) and starts a drag on the first whose object is
// dragTarget, even behind nearer colliders. The drag flag lives in the action: a
// drag still on when the state is left resumes when it is entered again. Never
// finishes by itself.
class MouseDragTarget2D : public fsm::StateAction {
public:
    fsm::OwnerDefault dragTarget;
    fsm::BoolParam calculateBias{true};
    fsm::BoolParam freezeX, freezeY, freezeZ;
    std::vector<fsm::IntParam> layerMask;  // layer numbers; taken modulo 32
    fsm::BoolParam invertMask;
    fsm::EventParam draggingEndEvent;
    fsm::BoolParam limitXRange;
    fsm::Vector2Param xLimitRange;  // minimum, maximum
    fsm::BoolParam limitYRange;
    fsm::Vector2Param yLimitRange;
    fsm::BoolParam limitZRange;
    fsm::Vector2Param zLimitRange;

    void Reset() override;
    void OnUpdate() override;
    static void Register(fsm::ActionRegistry& registry);

    // The ray mask: bit (layer modulo 32) of each entry, complemented with
    // invertMask; 0 becomes every layer but "Ignore Raycast" (-5).
    int LayerMaskBits() const;
    bool IsDragging() const { return isDraging; }

private:
    void Pick();
    void Move();

    bool isDraging = false;
    engine::Ref<engine::Transform> dragTargetTransform;
    engine::Vector3 newPos{0, 0, 0};
    float originalX = 0, originalY = 0, originalZ = 0;
    engine::Vector3 posBias{0, 0, 0};
};

}  // namespace ardeno::statemachine
