// Moves its object smoothly after a target camera each frame; snaps on request.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/game_object.h"
#include "platform/engine/core/instance_slot.h"

namespace ardeno::tracking {

class CameraSmoothFollow : public engine::Component {
public:
    static inline engine::InstanceSlot<CameraSmoothFollow> Instance;

    engine::Ref<engine::Transform> targetCam;
    // The fraction of the remaining gap closed each frame (per frame, not per second).
    float lerpValue = 0.1f;

    void Awake() override;
    void Update() override;
    // Puts the object on the target's world position and rotation at once.
    void InstantFollow();
};

}  // namespace ardeno::tracking
