// Camera projection and screen/world mappings.
#include "platform/engine/media/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/core/world.h"

namespace engine {

int Camera::PixelWidth() const {
    if (targetTexture) return targetTexture->Width();
    const World* w = GetWorld();
    return w ? w->GetSettings().screenWidth : 1;
}

int Camera::PixelHeight() const {
    if (targetTexture) return targetTexture->Height();
    const World* w = GetWorld();
    return w ? w->GetSettings().screenHeight : 1;
}

float Camera::Aspect() const {
    if (aspectSet_) return aspect_;
    const int h = PixelHeight();
    return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 1.0f;
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (projectionSet_) return projection_;
    if (orthographic) {
        const float halfHeight = orthographicSize, halfWidth = orthographicSize * Aspect();
        return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClipPlane, farClipPlane);
    }
    // Left-handed view space (z forward) into clip space with z in [-1, 1].
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform* t = GetTransform();
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t->Position()) * glm::mat4_cast(t->Rotation());
    return glm::inverse(m);
}

Vector3 Camera::CameraSpaceAt(Vector2 ndc, float depth) const {
    // Points of the same pixel on the near and far clip planes, in camera space,
    // then the point of that line at the wanted depth: right for any projection.
    const glm::mat4 inv = glm::inverse(ProjectionMatrix());
    glm::vec4 a = inv * glm::vec4(ndc, -1, 1);
    glm::vec4 b = inv * glm::vec4(ndc, 1, 1);
    const Vector3 pa = Vector3(a) / a.w;
    const Vector3 pb = Vector3(b) / b.w;
    const float dz = pb.z - pa.z;
    if (dz == 0) return pa;
    return pa + (pb - pa) * ((depth - pa.z) / dz);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
    const Vector2 ndc(w > 0 ? screen.x / w * 2 - 1 : 0, h > 0 ? screen.y / h * 2 - 1 : 0);
    const Vector3 c = CameraSpaceAt(ndc, screen.z);
    return Vector3(glm::inverse(WorldToCameraMatrix()) * glm::vec4(c, 1));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    return ScreenToWorldPoint({viewport.x * static_cast<float>(PixelWidth()),
                               viewport.y * static_cast<float>(PixelHeight()), viewport.z});
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const glm::vec4 c = WorldToCameraMatrix() * glm::vec4(world, 1);
    const glm::vec4 clip = ProjectionMatrix() * c;
    if (clip.w == 0) return {0, 0, c.z};
    const Vector3 ndc = Vector3(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f * static_cast<float>(PixelWidth()),
            (ndc.y + 1) * 0.5f * static_cast<float>(PixelHeight()), c.z};
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    const Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, farClipPlane});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Camera* Camera::Main(const World& world) {
    for (Camera* c : world.FindObjectsOfType<Camera>())
        if (c->Enabled() && c->GetGameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

}  // namespace engine
