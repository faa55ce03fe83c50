// MouseDragTarget2D.
#include "statemachine/mouse_drag_target_2d.h"

#include "platform/engine/core/layer_mask.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/physics/physics_2d.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::statemachine {

namespace {
// Below the minimum: the minimum; otherwise above the maximum: the maximum.
float ClampToRange(float v, engine::Vector2 range) {
    if (v < range.x) return range.x;
    if (v > range.y) return range.y;
    return v;
}
}  // namespace

// The grab offset is kept by default (unlike TouchDragTarget2D, whose reset clears it).
void MouseDragTarget2D::Reset() {
    calculateBias = true;
}

int MouseDragTarget2D::LayerMaskBits() const {
    unsigned mask = 0;
    for (const fsm::IntParam& layer : layerMask) mask |= 1u << (static_cast<unsigned>(layer.Value()) & 31u);
    if (invertMask.Value()) mask = ~mask;
    return mask == 0 ? engine::LayerMask::kDefaultRaycastLayers : static_cast<int>(mask);
}

void MouseDragTarget2D::OnUpdate() {
    engine::World* world = GetWorld();
    if (!world) return;
    const engine::Input& input = world->GetInput();
    if (isDraging) {
        Move();
        if (input.GetMouseButtonUp(0)) {
            isDraging = false;
            if (draggingEndEvent.IsSet()) Fsm()->SendEvent(draggingEndEvent.name);
        }
    }
    if (input.GetMouseButtonDown(0)) Pick();
}

void MouseDragTarget2D::Pick() {
    engine::World& world = *GetWorld();
    engine::Camera* camera = engine::Camera::Main(world);
    engine::GameObject* target = dragTarget.Resolve(*this);
    if (!camera || !target) return;
    const engine::Vector2 mouse = world.GetInput().MousePosition();
    const engine::Ray ray = camera->ScreenPointToRay(mouse);
    for (const engine::RaycastHit2D& hit :
         world.GetSystem<engine::Physics2D>().GetRayIntersectionAll(ray, engine::Physics2D::kInfinity, LayerMaskBits())) {
        if (hit.collider->GetGameObject() != target) continue;
        isDraging = true;
        dragTargetTransform = hit.transform;
        const engine::Vector3 local = hit.transform->LocalPosition();
        originalX = local.x;
        originalY = local.y;
        originalZ = local.z;
        if (calculateBias.Value()) posBias = local - camera->ScreenToWorldPoint({mouse.x, mouse.y, 0});
        return;
    }
}

void MouseDragTarget2D::Move() {
    engine::World& world = *GetWorld();
    engine::Camera* camera = engine::Camera::Main(world);
    engine::Transform* moved = dragTargetTransform.Get();
    if (!camera || !moved) return;
    const engine::Vector2 mouse = world.GetInput().MousePosition();
    newPos = camera->ScreenToWorldPoint({mouse.x, mouse.y, 0});
    if (calculateBias.Value()) newPos += posBias;
    if (freezeX.Value()) newPos.x = originalX;
    if (freezeY.Value()) newPos.y = originalY;
    if (freezeZ.Value()) newPos.z = originalZ;
    if (limitXRange.Value()) newPos.x = ClampToRange(newPos.x, xLimitRange.Value());
    if (limitYRange.Value()) newPos.y = ClampToRange(newPos.y, yLimitRange.Value());
    if (limitZRange.Value()) newPos.z = ClampToRange(newPos.z, zLimitRange.Value());
    moved->SetLocalPosition(newPos);
}

void MouseDragTarget2D::Register(fsm::ActionRegistry& registry) {
    using M = MouseDragTarget2D;
    registry.Register<M>("MouseDragTarget2D")
        .Param("dragTarget", &M::dragTarget)
        .Param("calculateBias", &M::calculateBias)
        .Param("freezeX", &M::freezeX)
        .Param("freezeY", &M::freezeY)
        .Param("freezeZ", &M::freezeZ)
        .Param("layerMask", &M::layerMask)
        .Param("invertMask", &M::invertMask)
        .Param("draggingEndEvent", &M::draggingEndEvent)
        .Param("limitXRange", &M::limitXRange)
        .Param("xLimitRange", &M::xLimitRange)
        .Param("limitYRange", &M::limitYRange)
        .Param("yLimitRange", &M::yLimitRange)
        .Param("limitZRange", &M::limitZRange)
        .Param("zLimitRange", &M::zLimitRange);
}

}  // namespace ardeno::statemachine
