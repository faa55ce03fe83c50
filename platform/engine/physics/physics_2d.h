// 2D physics: the fixed-step simulation of 2D bodies and joints, the layer
// collision matrix, and ray queries against 2D colliders.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/media/camera.h"
#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/layer_mask.h"
#include "platform/engine/math/math.h"

namespace engine {

class Collider2D;
class Joint2D;
class Rigidbody2D;
class Transform;
class World;

// One collider that a ray met. The pointers stay valid until the end of the frame
// (destruction is deferred to it); an empty hit has a null collider.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // the collider's attached body, or null
    Transform* transform = nullptr;    // the collider's transform
    Vector2 point{0, 0};               // where the ray meets the collider's plane
    float distance = 0;                // along the ray, from its origin
    explicit operator bool() const { return collider != nullptr; }
};

// Created by the first 2D collider, body or joint (or GetSystem<Physics2D>()).
//
// Each frame, before the per-frame hooks, it runs as many fixed steps of
// World::GetTime().fixedDeltaTime as the frame's scaled time, accumulated from
// frame to frame, allows (at most maximumDeltaTime of it per frame; the rest is
// dropped so that one long frame cannot stall the next ones). One step: pending
// MovePosition calls land; dynamic bodies gain gravity; joints correct the
// velocities; bodies move by their velocity; joints whose reaction force exceeded
// their breakForce break (see Joint2D). Colliders do not collide with each other:
// nothing in this layer resolves contacts, so the collision matrix is kept and
// answered but gates no contact.
class Physics2D : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::Physics; }
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kSolverIterations = 8;

    explicit Physics2D(World& world);

    Vector2 gravity{0, -9.81f};
    float maximumDeltaTime = 1.0f / 3.0f;

    // ---- layer collision matrix (symmetric; every pair collides at first) ----
    // Layers outside 0..31 log an error and change nothing.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    // False (with an error line) for a layer outside 0..31.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // The mask of the layers that layer collides with; 0 for a layer outside 0..31.
    int GetLayerCollisionMask(int layer) const;

    // ---- ray queries ----
    // Every enabled 2D collider on an active object whose layer is in layerMask and
    // that the ray meets in its plane (z = the collider's z) within distance along
    // the ray, nearest first; colliders at the same distance keep their creation
    // order. The ray's direction need not be unit length; a ray parallel to a plane
    // meets nothing in it, and planes behind the origin are not met. With the default
    // mask every layer but "Ignore Raycast" (2) counts; ~0 counts every layer, 0 none.
    std::vector<RaycastHit2D> GetRayIntersectionAll(const Ray& ray, float distance = kInfinity,
                                                    int layerMask = LayerMask::kDefaultRaycastLayers) const;
    // The nearest of those, or an empty hit.
    RaycastHit2D GetRayIntersection(const Ray& ray, float distance = kInfinity,
                                    int layerMask = LayerMask::kDefaultRaycastLayers) const;

    // Runs one fixed step of dt seconds now (the frame runs them by itself).
    void Simulate(float dt);

    void OnBeforeUpdate(World& world) override;

private:
    bool ValidLayer(int layer, const char* what) const;
    void Break(Joint2D& joint);

    World& world_;
    std::array<std::uint32_t, 32> collides_;  // bit b of collides_[a]: layers a and b collide
    double accumulator_ = 0;
};

}  // namespace engine
