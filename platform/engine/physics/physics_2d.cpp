// 2D physics: stepping, the collision matrix and ray queries.
#include "platform/engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/physics/joint_2d.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/core/world.h"

namespace engine {

Physics2D::Physics2D(World& world) : world_(world) { collides_.fill(0xFFFFFFFFu); }

bool Physics2D::ValidLayer(int layer, const char* what) const {
    if (layer >= 0 && layer < LayerNames::kLayerCount) return true;
    world_.GetLog().Error(std::string(what) + ": layer " + std::to_string(layer) + " is outside 0..31");
    return false;
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA, "IgnoreLayerCollision") || !ValidLayer(layerB, "IgnoreLayerCollision")) return;
    const auto a = static_cast<size_t>(layerA), b = static_cast<size_t>(layerB);
    if (ignore) {
        collides_[a] &= ~(1u << layerB);
        collides_[b] &= ~(1u << layerA);
    } else {
        collides_[a] |= 1u << layerB;
        collides_[b] |= 1u << layerA;
    }
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (!ValidLayer(layerA, "GetIgnoreLayerCollision") || !ValidLayer(layerB, "GetIgnoreLayerCollision"))
        return false;
    return ((collides_[static_cast<size_t>(layerA)] >> layerB) & 1u) == 0;
}

int Physics2D::GetLayerCollisionMask(int layer) const {
    if (layer < 0 || layer >= LayerNames::kLayerCount) return 0;
    return static_cast<int>(collides_[static_cast<size_t>(layer)]);
}

std::vector<RaycastHit2D> Physics2D::GetRayIntersectionAll(const Ray& ray, float distance,
                                                           int layerMask) const {
    std::vector<RaycastHit2D> hits;
    const float length = glm::length(ray.direction);
    if (!(length > 0) || !std::isfinite(length) || !(distance >= 0)) return hits;
    const Vector3 dir = ray.direction / length;
    if (dir.z == 0) return hits;  // parallel to every collider plane

    for (Collider2D* c : world_.FindObjectsOfType<Collider2D>()) {
        if (!c->Enabled()) continue;
        if (!LayerMask::ObjectInMask(*c->GetGameObject(), layerMask)) continue;
        const float t = (c->PlaneZ() - ray.origin.z) / dir.z;
        if (!(t >= 0) || t > distance) continue;
        const Vector3 p = ray.origin + dir * t;
        if (!c->OverlapPoint({p.x, p.y})) continue;
        hits.push_back({c, c->AttachedRigidbody(), c->GetTransform(), {p.x, p.y}, t});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    return hits;
}

RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, int layerMask) const {
    auto hits = GetRayIntersectionAll(ray, distance, layerMask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

void Physics2D::OnBeforeUpdate(World& world) {
    const Time& time = world.GetTime();
    const float fixed = time.fixedDeltaTime;
    if (!(fixed > 0)) return;
    accumulator_ += std::clamp(time.deltaTime, 0.0f, std::max(maximumDeltaTime, 0.0f));
    // A step is due once a whole fixed step has accumulated; the small tolerance
    // keeps a frame time equal to the fixed step from losing steps to rounding.
    const double eps = 1e-6 * fixed;
    while (accumulator_ + eps >= fixed) {
        Simulate(fixed);
        accumulator_ -= fixed;
    }
    if (accumulator_ < 0) accumulator_ = 0;
}

void Physics2D::Simulate(float dt) {
    if (!(dt > 0)) return;
    const std::vector<Rigidbody2D*> bodies = world_.FindObjectsOfType<Rigidbody2D>();
    for (Rigidbody2D* b : bodies) {
        if (!b->simulated) continue;
        Vector2 target;
        if (b->TakePendingMove(target)) b->SetPosition(target);
        if (b->bodyType == RigidbodyType2D::Dynamic) b->velocity += gravity * (b->gravityScale * dt);
    }

    // Joints that hold nothing this step still finish it, reporting no force.
    std::vector<Joint2D*> joints, holding;
    for (Joint2D* j : world_.FindObjectsOfType<Joint2D>()) {
        if (!j->Enabled() || j->Broken()) continue;
        joints.push_back(j);
        if (j->PrepareStep(dt)) holding.push_back(j);
    }
    for (int i = 0; i < kSolverIterations; ++i)
        for (Joint2D* j : holding) j->SolveVelocity();

    for (Rigidbody2D* b : bodies) {
        if (!b->simulated || b->bodyType == RigidbodyType2D::Static) continue;
        b->SetPosition(b->Position() + b->velocity * dt);
    }

    std::vector<Ref<Joint2D>> broken;
    for (Joint2D* j : joints) {
        j->FinishStep(dt);
        if (j->ReactionForce() > j->breakForce) broken.emplace_back(j);
    }
    for (const Ref<Joint2D>& j : broken)
        if (Joint2D* joint = j.Get()) Break(*joint);
}

void Physics2D::Break(Joint2D& joint) {
    joint.MarkBroken();
    GameObject* go = joint.GetGameObject();
    auto keep = std::static_pointer_cast<Joint2D>(joint.shared_from_this());
    const auto components = go->Components();  // hooks may add or remove components
    for (const auto& c : components) {
        if (!c->IsAlive() || (c->HasEnabledFlag() && !c->Enabled())) continue;
        Guard(world_, *c, Hook::OnJointBreak2D, [&] { c->OnJointBreak2D(joint); });
    }
    if (joint.IsAlive()) world_.DestroyImmediate(static_cast<Object*>(&joint));
}

}  // namespace engine
