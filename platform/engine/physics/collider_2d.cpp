// 2D colliders: world shapes and point tests.
#include "platform/engine/physics/collider_2d.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/physics/physics_2d.h"
#include "platform/engine/physics/pointer_input.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/core/world.h"

namespace engine {

void Collider2D::Awake() {
    // Presses reach a collider's object only while pointer picking runs.
    if (World* w = GetWorld()) {
        w->GetSystem<Physics2D>();
        w->GetSystem<PointerInput>();
    }
}

float Collider2D::PlaneZ() const { return GetTransform()->Position().z; }

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    for (Transform* t = GetTransform(); t; t = t->Parent())
        if (auto* body = t->GetGameObject()->GetComponent<Rigidbody2D>()) return body;
    return nullptr;
}

Vector2 Collider2D::Scale2D() const {
    const Vector3 s = GetTransform()->LossyScale();
    return {s.x, s.y};
}

float Collider2D::AngleZ() const {
    // The angle of the transform's right axis in the x/y plane: its rotation about z.
    const Vector3 right = GetTransform()->Right();
    if (std::abs(right.x) < 1e-12f && std::abs(right.y) < 1e-12f) return 0;
    return std::atan2(right.y, right.x);
}

Vector2 Collider2D::WorldCentre() const {
    const Vector3 p = GetTransform()->Position();
    const Vector2 local = offset * Scale2D();
    const float a = AngleZ();
    const float c = std::cos(a), s = std::sin(a);
    return {p.x + c * local.x - s * local.y, p.y + s * local.x + c * local.y};
}

bool BoxCollider2D::OverlapPoint(Vector2 point) const {
    const Vector2 d = point - WorldCentre();
    const float a = AngleZ();
    const float c = std::cos(a), s = std::sin(a);
    // Into the box's own axes (the inverse rotation).
    const Vector2 local{c * d.x + s * d.y, -s * d.x + c * d.y};
    const Vector2 half = glm::abs(size * Scale2D()) * 0.5f;
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y;
}

bool CircleCollider2D::OverlapPoint(Vector2 point) const {
    const Vector2 s = glm::abs(Scale2D());
    const float r = std::abs(radius) * std::max(s.x, s.y);
    const Vector2 d = point - WorldCentre();
    return glm::dot(d, d) <= r * r;
}

}  // namespace engine
