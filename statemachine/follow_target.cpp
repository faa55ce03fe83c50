// The FollowTarget action.
#include "statemachine/follow_target.h"

#include "platform/engine/core/game_object.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

void FollowTarget::OnEnter() {
    engine::GameObject* self = gameObject.Resolve(*this);
    engine::GameObject* target = targetToFollow.Value();
    selfTransform = self ? &self->GetTransform() : nullptr;
    targetTransform = engine::IsAlive(target) ? &target->GetTransform() : nullptr;
    if (!selfTransform || !targetTransform) {
        ReportWarning(!targetTransform ? "no object to follow" : "no object to move");
        Finish();
        return;
    }
    Follow();
}

void FollowTarget::Follow() {
    engine::Transform* self = selfTransform.Get();
    engine::Transform* target = targetTransform.Get();
    if (!self || !target) return;
    selfPosition = self->PositionIn(space);
    selfRotation = self->EulerAnglesIn(space);
    const engine::Vector3 position = target->PositionIn(space);
    const engine::Vector3 rotation = target->EulerAnglesIn(space);
    if (followPositionX.Value()) selfPosition.x = position.x;
    if (followPositionY.Value()) selfPosition.y = position.y;
    if (followPositionZ.Value()) selfPosition.z = position.z;
    if (followRotationX.Value()) selfRotation.x = rotation.x;
    if (followRotationY.Value()) selfRotation.y = rotation.y;
    if (followRotationZ.Value()) selfRotation.z = rotation.z;
    self->SetPositionIn(selfPosition, space);
    self->SetEulerAnglesIn(selfRotation, space);
}

void FollowTarget::Register(fsm::ActionRegistry& registry) {
    using F = FollowTarget;
    registry.Register<F>("FollowTarget")
        .Param("gameObject", &F::gameObject)
        .Param("targetToFollow", &F::targetToFollow)
        .Param("followPositionX", &F::followPositionX)
        .Param("followPositionY", &F::followPositionY)
        .Param("followPositionZ", &F::followPositionZ)
        .Param("followRotationX", &F::followRotationX)
        .Param("followRotationY", &F::followRotationY)
        .Param("followRotationZ", &F::followRotationZ)
        .Param("space", &F::space);
}

}  // namespace ardeno::statemachine
