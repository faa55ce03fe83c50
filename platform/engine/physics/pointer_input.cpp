// Pointer picking in the scene.
#include "platform/engine/physics/pointer_input.h"

#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/physics/physics_2d.h"

namespace engine {

PointerInput::PointerInput(World& world) : world_(world), router_(world.GetSystem<PointerRouter>()) {
    router_.AddPicker(*this, PickLayer::Scene);
}

GameObject* PointerInput::PressedObject() const { return router_.PressedObject(); }

GameObject* PointerInput::PickAt(const Vector2& screenPoint) const {
    Camera* camera = Camera::Main(world_);
    if (!camera) return nullptr;
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    const float length = camera->farClipPlane - camera->nearClipPlane;
    if (!(length > 0)) return nullptr;

    RaycastHit hit3;
    const bool has3 = Physics::Raycast(world_, ray, hit3, length);
    RaycastHit2D hit2;
    if (auto* physics2d = world_.FindSystem<Physics2D>()) hit2 = physics2d->GetRayIntersection(ray, length);
    if (has3 && (!hit2 || hit3.distance <= hit2.distance)) return hit3.collider->GetGameObject();
    if (hit2) return hit2.collider->GetGameObject();
    return nullptr;
}

}  // namespace engine
