// Watches one image target: reports found and lost to the state machine on its own
// object, parks the main camera on a loss, and snaps the camera smoother.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/game_object.h"

namespace ardeno::tracking {

class ImageTrackerBehavior : public engine::Component {
public:
    engine::Ref<engine::GameObject> targetTracker;
    bool lastStatus = false;  // whether the target was active at the last look

    void Start() override;
    void Update() override;
    void OnTrackingFound();
    void OnTrackingLost();
};

}  // namespace ardeno::tracking
