// Renders the camera on its object into a new texture and throws it through a
// projector (as "_ShadowTex" of the projector's material).
#pragma once

#include <memory>

#include "platform/engine/media/projector.h"
#include "platform/engine/media/render_texture.h"
#include "tracking/render_texture_size_setting.h"

namespace ardeno::tracking {

class RenderTextureToProjector : public engine::Component {
public:
    std::shared_ptr<engine::RenderTexture> _texture;  // made by the latest SetupTexture
    engine::Ref<engine::Projector> _projector;

    void SetupTexture(RenderTextureSizeSetting textureSize);
};

}  // namespace ardeno::tracking
