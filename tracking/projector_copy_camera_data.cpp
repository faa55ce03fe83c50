// One delayed copy onto the projector.
#include "tracking/projector_copy_camera_data.h"

#include "platform/engine/media/projector.h"
#include "platform/engine/core/require.h"
#include "tracking/camera_fov.h"

namespace ardeno::tracking {

void ProjectorCopyCameraData::Start() { StartRoutine(CopyLater()); }

engine::Routine ProjectorCopyCameraData::CopyLater() {
    co_await engine::Seconds(1);
    engine::Projector& projector = engine::Require(GetComponent<engine::Projector>(), "the projector on this object");
    const engine::Camera& target = engine::Require(targetCamera.Get(), "targetCamera");
    projector.aspectRatio = target.Aspect();
    projector.fieldOfView = target.fieldOfView;
}

float ProjectorCopyCameraData::calculateCameraFOV() {
    return CameraFovFrom(engine::Require(targetCamera.Get(), "targetCamera"), GetTransform()->Position());
}

}  // namespace ardeno::tracking
