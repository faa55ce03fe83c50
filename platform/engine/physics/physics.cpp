// 3D ray casts.
#include "platform/engine/physics/physics.h"

#include "platform/engine/core/world.h"

namespace engine {

bool Physics::Raycast(const World& world, const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    hit = RaycastHit{};
    if (!(maxDistance >= 0)) return false;
    bool found = false;
    for (Collider* c : world.FindObjectsOfType<Collider>()) {
        if (!c->Enabled() || !LayerMask::ObjectInMask(*c->GetGameObject(), layerMask)) continue;
        RaycastHit candidate;
        // Strictly nearer only, so the first made wins a tie.
        const float limit = found ? hit.distance : maxDistance;
        if (c->Raycast(ray, candidate, limit) && (!found || candidate.distance < hit.distance)) {
            hit = candidate;
            found = true;
        }
    }
    return found;
}

}  // namespace engine
