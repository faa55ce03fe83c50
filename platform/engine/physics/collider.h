// 3D colliders: the shapes that 3D ray casts and pointer picking hit (boxes and
// spheres here; mesh colliders in mesh_collider.h).
#pragma once

#include "platform/engine/media/camera.h"
#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"

namespace engine {

class Collider;

// Where a ray met a 3D collider; pointers stay valid until the end of the frame.
struct RaycastHit {
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // unit surface normal facing the ray
    float distance = 0;       // along the ray, from its origin
    explicit operator bool() const { return collider != nullptr; }
};

// A collider's shape is given in its object's local space and follows the
// transform's position, rotation and scale. The enabled flag is the component's: a
// disabled collider is hit by nothing. A ray that starts inside a box or sphere does
// not hit it.
class Collider : public Component {
public:
    void Awake() override;

    // The first point where the ray meets this collider within maxDistance along
    // the ray (whose direction need not be unit length); false when it misses. It
    // ignores the enabled flag; Physics::Raycast is what skips disabled colliders.
    virtual bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const = 0;

protected:
    // The ray in local space: a point at parameter t of the local ray is the world
    // point at distance t along the normalised world ray. False for a ray without
    // direction or a transform that cannot be inverted.
    bool LocalRay(const Ray& ray, Vector3& origin, Vector3& direction, Vector3& worldDirection) const;
    // A local normal to a unit world normal.
    Vector3 WorldNormal(const Vector3& localNormal) const;
    void Fill(RaycastHit& hit, const Ray& ray, const Vector3& worldDirection, float t,
              const Vector3& localNormal) const;
};

class BoxCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

// The radius scales by the largest absolute lossy scale, so a sphere stays a sphere.
class SphereCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

}  // namespace engine
