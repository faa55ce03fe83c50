// Per-frame smoothing after the tracked camera.
#include "tracking/camera_smooth_follow.h"

#include "platform/engine/core/require.h"

namespace ardeno::tracking {

void CameraSmoothFollow::Awake() { Instance.Claim(this); }

void CameraSmoothFollow::Update() {
    const engine::Transform& target = engine::Require(targetCam.Get(), "targetCam");
    engine::Transform& own = *GetTransform();
    own.SetPosition(engine::math::Lerp(own.Position(), target.Position(), lerpValue));
    own.SetRotation(engine::math::Lerp(own.Rotation(), target.Rotation(), lerpValue));
}

void CameraSmoothFollow::InstantFollow() {
    const engine::Transform& target = engine::Require(targetCam.Get(), "targetCam");
    GetTransform()->SetPosition(target.Position());
    GetTransform()->SetRotation(target.Rotation());
}

}  // namespace ardeno::tracking
