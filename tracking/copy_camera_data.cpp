// Aspect and field-of-view copying onto the own camera.
#include "tracking/copy_camera_data.h"

#include "platform/engine/core/require.h"
#include "tracking/camera_fov.h"

namespace ardeno::tracking {

void CopyCameraData::Awake() { _cam = engine::Ref<engine::Camera>(GetComponent<engine::Camera>()); }

void CopyCameraData::Start() { StartRoutine(CopyLater()); }

engine::Routine CopyCameraData::CopyLater() {
    co_await engine::Seconds(1);
    CopyOnto(GetComponent<engine::Camera>());
}

void CopyCameraData::Update() { CopyOnto(_cam.Get()); }

void CopyCameraData::CopyOnto(engine::Camera* cam) {
    engine::Camera& own = engine::Require(cam, "the camera on this object");
    own.SetAspect(engine::Require(targetCamera.Get(), "targetCamera").Aspect());
    own.fieldOfView = calculateCameraFOV();
}

float CopyCameraData::calculateCameraFOV() {
    return CameraFovFrom(engine::Require(targetCamera.Get(), "targetCamera"), GetTransform()->Position());
}

}  // namespace ardeno::tracking
