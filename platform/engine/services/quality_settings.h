// Quality settings: rendering trade-offs the app may change while it runs.
#pragma once

#include "platform/engine/core/engine_system.h"

namespace engine {

class World;

// shadowDistance: the distance from the camera, in world units, up to which
// shadows are drawn.
class QualitySettings : public EngineSystem {
public:
    explicit QualitySettings(World&) {}
    float shadowDistance = 150;
};

}  // namespace engine
