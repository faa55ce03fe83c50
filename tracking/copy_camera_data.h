// Gives its object's camera the aspect and field of view of a target camera, each
// frame, and once more a second after start.
#pragma once

#include "platform/engine/media/camera.h"

namespace ardeno::tracking {

class CopyCameraData : public engine::Component {
public:
    engine::Ref<engine::Camera> targetCamera;
    engine::Ref<engine::Camera> _cam;

    void Awake() override;
    void Start() override;
    void Update() override;
    float calculateCameraFOV();

private:
    engine::Routine CopyLater();
    void CopyOnto(engine::Camera* cam);
};

}  // namespace ardeno::tracking
