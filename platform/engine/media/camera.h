// Cameras: perspective or orthographic projection and the mappings between screen
// and world. Screen points are pixels with (0, 0) at the bottom left; a camera looks
// along +z of its transform. Pixel size is the target texture's when set, else the
// screen's.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"
#include "platform/engine/media/texture.h"

namespace engine {

class World;

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// What a camera clears before it draws (no sky is drawn: Skybox clears like
// SolidColor). Depth keeps what earlier cameras drew and clears only the depth.
enum class CameraClearFlags : std::int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // Orthographic: parallel projection, orthographicSize being half the view's
    // height in world units (the width follows from the aspect). A screen point
    // then maps to the same x and y at every depth, depth 0 included.
    bool orthographic = false;
    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    std::shared_ptr<Texture> targetTexture;
    // Cameras draw in increasing depth, later ones over earlier ones.
    float depth = 0;
    // The layers this camera draws: bit n set draws objects on layer n.
    int cullingMask = -1;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;

    // Width over height: the pixel aspect unless set explicitly (until ResetAspect).
    float Aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; aspectSet_ = true; }
    void ResetAspect() { aspectSet_ = false; }

    int PixelWidth() const;
    int PixelHeight() const;

    // Projection from fieldOfView (or orthographicSize), aspect and the clip planes,
    // unless one was set.
    glm::mat4 ProjectionMatrix() const;
    void SetProjectionMatrix(const glm::mat4& m) { projection_ = m; projectionSet_ = true; }
    void ResetProjectionMatrix() { projectionSet_ = false; }
    // World to camera space (camera space: x right, y up, z forward).
    glm::mat4 WorldToCameraMatrix() const;

    // screen = (x, y, depth along the view axis) to a world point.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // World point to (x pixels, y pixels, depth along the view axis).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // A ray from the near plane through the screen point; orthographic rays all run
    // along the view axis.
    Ray ScreenPointToRay(const Vector2& screen) const;

    // The first enabled camera tagged "MainCamera" on an active object, or null.
    static Camera* Main(const World& world);

private:
    void LiveChanged(bool live) override;  // joins the render list (media/render_list.h)
    Vector3 CameraSpaceAt(Vector2 ndc, float depth) const;
    float aspect_ = 1;
    bool aspectSet_ = false;
    glm::mat4 projection_{1.0f};
    bool projectionSet_ = false;
};

}  // namespace engine
