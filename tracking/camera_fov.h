// The field of view under which a point sees a target camera's screen: twice the
// angle between the directions to the points under the screen's centre and under
// the middle of its top edge, each 1 unit along the target's view axis.
#pragma once

#include "platform/engine/media/camera.h"

namespace ardeno::tracking {

// Degrees; 0 when either direction has no length.
float CameraFovFrom(const engine::Camera& targetCamera, const engine::Vector3& from);

}  // namespace ardeno::tracking
