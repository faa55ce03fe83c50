// Quality settings: rendering trade-offs the app may change while it runs.
#pragma once

#include "platform/engine/core/engine_system.h"

namespace engine {

class World;

// shadowDistance: the distance from the camera, in world units, up to which
// shadows are drawn. lodBias: how much detail a mesh keeps where it covers few
// pixels of a camera's target: 1 keeps a triangle for every 16 pixels of its
// bounds' box there, 2 twice as many (coarser index lists of a mesh are made as
// draws need them, see render/mesh_levels.h); 0 or less draws every mesh whole.
class QualitySettings : public EngineSystem {
public:
    explicit QualitySettings(World&) {}
    float shadowDistance = 150;
    float lodBias = 1;
};

}  // namespace engine
