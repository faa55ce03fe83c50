// Field-of-view copying on a schedule and on the Q key.
#include "tracking/copy_target_camera_fov.h"

#include "platform/engine/core/world.h"
#include "platform/engine/core/require.h"
#include "tracking/camera_fov.h"

namespace ardeno::tracking {

void CopyTargetCameraFOV::Start() { StartRoutine(CopyFirstFrames()); }

engine::Routine CopyTargetCameraFOV::CopyFirstFrames() {
    _camera = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
    for (int i = 0; i < 100; ++i) {
        Copy();
        co_await engine::NextFrame();
    }
}

void CopyTargetCameraFOV::Update() {
    if (GetWorld()->GetInput().GetKeyDown(engine::KeyCode::Q)) Copy();
}

void CopyTargetCameraFOV::Copy() {
    engine::Require(_camera.Get(), "the camera on this object").fieldOfView = calculateCameraFOV();
}

float CopyTargetCameraFOV::calculateCameraFOV() {
    return CameraFovFrom(engine::Require(targetCamera.Get(), "targetCamera"), GetTransform()->Position());
}

}  // namespace ardeno::tracking
