// Projectors: throw their material onto the scene through a perspective frustum.
#pragma once

#include <memory>

#include "platform/engine/core/component.h"
#include "platform/engine/media/material.h"

namespace engine {

// The frustum looks along the object's +z; fieldOfView is vertical, in degrees;
// aspectRatio is width over height. material is used as it is (no instance).
class Projector : public Component {
public:
    float aspectRatio = 1;
    float fieldOfView = 60;
    float nearClipPlane = 0.1f;
    float farClipPlane = 100;
    std::shared_ptr<Material> material;

private:
    void LiveChanged(bool live) override;  // joins the render list (media/render_list.h)
};

}  // namespace engine
