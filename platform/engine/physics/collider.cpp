// 3D colliders: ray tests against boxes and spheres (the sphere test is glm's).
#include "platform/engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/intersect.hpp>

#include "platform/engine/physics/pointer_input.h"
#include "platform/engine/core/world.h"

namespace engine {

void Collider::Awake() {
    // Presses reach a collider's object only while pointer picking runs.
    if (World* w = GetWorld()) w->GetSystem<PointerInput>();
}

bool Collider::LocalRay(const Ray& ray, Vector3& origin, Vector3& direction, Vector3& worldDirection) const {
    const float length = glm::length(ray.direction);
    if (!(length > 0) || !std::isfinite(length)) return false;
    worldDirection = ray.direction / length;
    const glm::mat4 toWorld = GetTransform()->LocalToWorldMatrix();
    const float det = glm::determinant(glm::mat3(toWorld));
    if (!(std::abs(det) > 1e-12f)) return false;  // flattened by a zero scale
    const glm::mat4 toLocal = glm::inverse(toWorld);
    origin = Vector3(toLocal * Vector4(ray.origin, 1));
    direction = Vector3(toLocal * Vector4(worldDirection, 0));
    return true;
}

Vector3 Collider::WorldNormal(const Vector3& localNormal) const {
    const glm::mat3 toWorld(GetTransform()->LocalToWorldMatrix());
    const Vector3 n = glm::transpose(glm::inverse(toWorld)) * localNormal;
    const float len = glm::length(n);
    return len > 0 ? n / len : n;
}

void Collider::Fill(RaycastHit& hit, const Ray& ray, const Vector3& worldDirection, float t,
                    const Vector3& localNormal) const {
    hit.collider = const_cast<Collider*>(this);
    hit.transform = GetTransform();
    hit.distance = t;
    hit.point = ray.origin + worldDirection * t;
    hit.normal = WorldNormal(localNormal);
}

bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Vector3 o, d, worldDir;
    if (!LocalRay(ray, o, d, worldDir)) return false;
    const Vector3 half = glm::abs(size) * 0.5f;
    const Vector3 lo = center - half, hi = center + half;
    // Slabs: the ray is inside the box between the latest entry and the earliest exit.
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i];
        float t2 = (hi[i] - o[i]) / d[i];
        float sign = -1;  // entering through the low face: its normal points to -axis
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        exit = std::min(exit, t2);
    }
    if (enterAxis < 0 || enter > exit || enter < 0 || enter > maxDistance) return false;
    Vector3 n(0);
    n[enterAxis] = enterSign;
    Fill(hit, ray, worldDir, enter, n);
    return true;
}

bool SphereCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const float length = glm::length(ray.direction);
    if (!(length > 0) || !std::isfinite(length)) return false;
    const Vector3 dir = ray.direction / length;
    const Transform* t = GetTransform();
    const Vector3 c = t->TransformPoint(center);
    const Vector3 s = glm::abs(t->LossyScale());
    const float r = std::abs(radius) * std::max({s.x, s.y, s.z});
    const Vector3 toCentre = c - ray.origin;
    if (glm::dot(toCentre, toCentre) < r * r) return false;  // starts inside
    float distance = 0;
    if (!glm::intersectRaySphere(ray.origin, dir, c, r * r, distance)) return false;
    if (distance > maxDistance) return false;
    hit.collider = const_cast<SphereCollider*>(this);
    hit.transform = GetTransform();
    hit.distance = distance;
    hit.point = ray.origin + dir * distance;
    hit.normal = r > 0 ? (hit.point - c) / r : Vector3(0);
    return true;
}

}  // namespace engine
