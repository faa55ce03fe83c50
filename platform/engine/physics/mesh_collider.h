// Mesh colliders: ray casts against the triangles of a shared mesh.
#pragma once

#include <memory>

#include "platform/engine/physics/collider.h"

namespace engine {

class Mesh;

// Hit by rays on either face of each of sharedMesh's triangles (this engine sets no
// winding rule for meshes, and a mesh decoded from a recording may come with
// either); the hit normal faces the ray. Nothing is hit without a mesh, or once the
// mesh was destroyed. The mesh is read at each cast, so a collider whose mesh is
// replaced or refilled follows it at once.
class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

}  // namespace engine
