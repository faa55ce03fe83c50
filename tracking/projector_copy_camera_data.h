// Gives its object's projector the aspect and field of view of a target camera,
// once, a second after start.
#pragma once

#include "platform/engine/media/camera.h"

namespace ardeno::tracking {

class ProjectorCopyCameraData : public engine::Component {
public:
    engine::Ref<engine::Camera> targetCamera;

    void Start() override;
    // Offered with the same formula as the camera copiers; the copy itself takes
    // the camera's stored field of view.
    float calculateCameraFOV();

private:
    engine::Routine CopyLater();
};

}  // namespace ardeno::tracking
