// Mesh colliders: the ray-triangle test is glm's (Möller–Trumbore); this file keeps
// the nearest triangle in front of the ray.
#include "platform/engine/physics/mesh_collider.h"

#include <string>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/intersect.hpp>

#include "platform/engine/core/log.h"
#include "platform/engine/media/mesh.h"
#include "platform/engine/core/transform.h"

namespace engine {

bool MeshCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!engine::IsAlive(sharedMesh)) return false;
    Vector3 o, d, worldDir;
    if (!LocalRay(ray, o, d, worldDir)) return false;
    const std::vector<Vector3>& vertices = sharedMesh->Vertices();
    const std::vector<std::uint32_t>& indices = sharedMesh->Triangles();

    bool found = false;
    bool badIndex = false;
    float best = maxDistance;
    Vector3 bestNormal(0);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        // Mesh refuses such indices when they are set; this only keeps a read in bounds.
        if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) {
            badIndex = true;
            continue;
        }
        const Vector3& v0 = vertices[i0];
        const Vector3& v1 = vertices[i1];
        const Vector3& v2 = vertices[i2];
        Vector2 bary;
        float t = 0;
        if (!glm::intersectRayTriangle(o, d, v0, v1, v2, bary, t)) continue;
        // glm reports triangles behind the origin too; the first triangle wins a tie.
        if (t < 0 || t > best || (found && t == best)) continue;
        const Vector3 n = glm::cross(v1 - v0, v2 - v0);
        best = t;
        bestNormal = glm::dot(n, d) > 0 ? -n : n;
        found = true;
    }
    if (badIndex)
        LogError("MeshCollider on '" + GetGameObject()->Name() +
                 "': triangles with an index past the vertex list were skipped");
    if (!found) return false;
    Fill(hit, ray, worldDir, best, bestNormal);
    return true;
}

}  // namespace engine
