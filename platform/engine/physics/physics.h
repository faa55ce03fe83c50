// 3D ray casts against the scene's colliders.
#pragma once

#include <limits>

#include "platform/engine/media/camera.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/core/layer_mask.h"

namespace engine {

class World;

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit along the ray within maxDistance among the enabled colliders on
    // active objects whose layer is in layerMask (by default every layer but
    // "Ignore Raycast"); equal distances go to the collider made first. False, with
    // hit left empty, when nothing is hit.
    static bool Raycast(const World& world, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers);
};

}  // namespace engine
