// The state action that makes an object follow chosen axes of another's position
// and rotation (the tracking room's FollowTarget is a component of the same name).
#pragma once

#include "platform/engine/math/math.h"
#include "platform/engine/core/space.h"
#include "platform/engine/core/transform.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// On entering (the transforms are taken then) and each frame while the state is
// active: every position axis and Euler angle whose switch is on is copied from
// targetToFollow, in world or in local (Self) values; the others keep the moving
// object's own. With nothing to follow (or nothing to move) when the state is
// entered: one action warning, then it finishes. Otherwise it never finishes.
class FollowTarget : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::GameObjectParam targetToFollow;
    fsm::BoolParam followPositionX, followPositionY, followPositionZ;
    fsm::BoolParam followRotationX, followRotationY, followRotationZ;
    engine::Space space = engine::Space::World;

    void OnEnter() override;
    void OnUpdate() override { Follow(); }
    static void Register(fsm::ActionRegistry& registry);

private:
    void Follow();

    engine::Ref<engine::Transform> selfTransform, targetTransform;
    engine::Vector3 selfPosition{0, 0, 0}, selfRotation{0, 0, 0};
};

}  // namespace ardeno::statemachine
