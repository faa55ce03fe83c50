// The copiers' shared field-of-view formula.
#include "tracking/camera_fov.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/world.h"

namespace ardeno::tracking {

float CameraFovFrom(const engine::Camera& targetCamera, const engine::Vector3& from) {
    const engine::Settings& s = targetCamera.GetWorld()->GetSettings();
    const float w = static_cast<float>(s.screenWidth);
    const float h = static_cast<float>(s.screenHeight);
    const engine::Vector3 top = targetCamera.ScreenToWorldPoint({w * 0.5f, h, 1});
    const engine::Vector3 mid = targetCamera.ScreenToWorldPoint({w * 0.5f, h * 0.5f, 1});
    const engine::Vector3 a = mid - from;
    const engine::Vector3 b = top - from;
    const double denominator = std::sqrt(static_cast<double>(glm::dot(a, a)) * static_cast<double>(glm::dot(b, b)));
    if (denominator < 1e-15) return 0;
    const double cosine = std::clamp(static_cast<double>(glm::dot(a, b)) / denominator, -1.0, 1.0);
    return 2.0f * static_cast<float>(glm::degrees(std::acos(cosine)));
}

}  // namespace ardeno::tracking
