// TouchDragTarget2D.
#include "statemachine/touch_drag_target_2d.h"

#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/physics/physics_2d.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

void TouchDragTarget2D::OnEnter() {
    engine::GameObject* target = dragTarget.Resolve(*this);
    if (!target) return;
    const engine::Vector3 p = target->GetTransform().Position();
    if (freezeX.Value()) originalX = p.x;
    if (freezeY.Value()) originalY = p.y;
    originalZ = p.z;
}

void TouchDragTarget2D::OnUpdate() {
    engine::World* world = GetWorld();
    if (!world || world->GetInput().TouchCount() == 0) return;
    if (isDragging) Move();
    else LookForDrag();
}

void TouchDragTarget2D::LookForDrag() {
    engine::World& world = *GetWorld();
    engine::Camera* camera = engine::Camera::Main(world);
    engine::GameObject* target = dragTarget.Resolve(*this);
    if (!camera || !target) return;
    engine::Transform& moved = target->GetTransform();
    for (const engine::Touch& touch : world.GetInput().Touches()) {
        if (touch.phase != engine::TouchPhase::Began) continue;
        const engine::RaycastHit2D hit =
            world.GetSystem<engine::Physics2D>().GetRayIntersection(camera->ScreenPointToRay(touch.position));
        if (!hit || hit.collider->GetGameObject() != target) continue;
        fingerId = touch.fingerId;
        isDragging = true;
        firstTouchZ = moved.Position().z - camera->GetTransform()->Position().z;
        tempCamMousePos = {touch.position.x, touch.position.y, firstTouchZ};
        newPos = camera->ScreenToWorldPoint(tempCamMousePos);
        if (calculateBias.Value()) {
            posBias = moved.Position() - newPos;
            newPos += posBias;
        }
        newPos.z = originalZ;
        moved.SetPosition(newPos);
    }
}

void TouchDragTarget2D::Move() {
    engine::World& world = *GetWorld();
    engine::Camera* camera = engine::Camera::Main(world);
    engine::GameObject* target = dragTarget.Resolve(*this);
    for (const engine::Touch& touch : world.GetInput().Touches()) {
        if (touch.fingerId != fingerId) continue;
        if (touch.phase == engine::TouchPhase::Moved) {
            if (!camera || !target) continue;
            tempCamMousePos.x = touch.position.x;
            tempCamMousePos.y = touch.position.y;
            newPos = camera->ScreenToWorldPoint(tempCamMousePos);
            if (calculateBias.Value()) newPos += posBias;
            if (freezeX.Value()) newPos.x = originalX;
            if (freezeY.Value()) newPos.y = originalY;
            newPos.z = originalZ;
            target->GetTransform().SetPosition(newPos);
        } else if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
            fingerId = -1;
            isDragging = false;
        }
    }
}

void TouchDragTarget2D::Register(fsm::ActionRegistry& registry) {
    using T = TouchDragTarget2D;
    registry.Register<T>("TouchDragTarget2D")
        .Param("dragTarget", &T::dragTarget)
        .Param("calculateBias", &T::calculateBias)
        .Param("freezeX", &T::freezeX)
        .Param("freezeY", &T::freezeY)
        .Param("freezeZ", &T::freezeZ);
}

}  // namespace ardeno::statemachine
