// Copies a target's world position and local rotation onto its object each frame.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/game_object.h"

namespace ardeno::tracking {

class FollowTarget : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    void Update() override;
};

}  // namespace ardeno::tracking
