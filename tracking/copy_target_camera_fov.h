// Copies a target camera's field of view onto its object's camera on its first
// 100 frames, and afterwards whenever Q goes down.
#pragma once

#include "platform/engine/media/camera.h"

namespace ardeno::tracking {

class CopyTargetCameraFOV : public engine::Component {
public:
    engine::Ref<engine::Camera> targetCamera;
    engine::Ref<engine::Camera> _camera;

    void Start() override;
    void Update() override;
    float calculateCameraFOV();

private:
    engine::Routine CopyFirstFrames();
    void Copy();
};

}  // namespace ardeno::tracking
