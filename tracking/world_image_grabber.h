// Makes the real-world camera render into a screen-sized texture, made once at
// creation, that content materials and projectors then show.
#pragma once

#include <memory>

#include "platform/engine/core/instance_slot.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/render_texture.h"
#include "tracking/render_texture_size_setting.h"

namespace ardeno::tracking {

class WorldImageGrabber : public engine::Component {
public:
    static inline engine::InstanceSlot<WorldImageGrabber> Instance;

    engine::Ref<engine::Camera> realWorldCamera;
    RenderTextureSizeSetting renderTextureSize = RenderTextureSizeSetting::Full;
    std::shared_ptr<engine::RenderTexture> _renderTex;  // the captured image

    void Awake() override;
};

// Both give the world image to the material of the mesh renderer on their object
// as "_ScreenTex" before their first frame (two names for one behaviour).
class SetMaskTexture : public engine::Component {
public:
    void Start() override;
};
class SetTextureOnStart : public engine::Component {
public:
    void Start() override;
};

}  // namespace ardeno::tracking
