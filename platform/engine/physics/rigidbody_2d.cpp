// 2D rigid bodies.
#include "platform/engine/physics/rigidbody_2d.h"

#include <algorithm>

#include "platform/engine/physics/physics_2d.h"
#include "platform/engine/core/world.h"

namespace engine {

void Rigidbody2D::Awake() {
    // Bodies move only while the physics system runs; make sure it does.
    if (World* w = GetWorld()) w->GetSystem<Physics2D>();
}

Vector2 Rigidbody2D::Position() const {
    const Vector3 p = GetTransform()->Position();
    return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vector2 position) {
    Transform* t = GetTransform();
    t->SetPosition({position.x, position.y, t->Position().z});
}

void Rigidbody2D::MovePosition(Vector2 position) {
    pendingMove_ = position;
    hasPendingMove_ = true;
}

bool Rigidbody2D::IsSimulatedNow() const {
    return simulated && IsAlive() && GetGameObject() && GetGameObject()->ActiveInHierarchy();
}

float Rigidbody2D::InverseMass() const {
    if (bodyType != RigidbodyType2D::Dynamic || !IsSimulatedNow()) return 0;
    return 1.0f / std::max(mass, kMinMass);
}

bool Rigidbody2D::TakePendingMove(Vector2& position) {
    if (!hasPendingMove_) return false;
    hasPendingMove_ = false;
    position = pendingMove_;
    return true;
}

}  // namespace engine
