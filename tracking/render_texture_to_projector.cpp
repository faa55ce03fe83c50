// A new render texture per call, pointed at by the camera and the projector.
#include "tracking/render_texture_to_projector.h"

#include "platform/engine/media/camera.h"
#include "platform/engine/core/require.h"
#include "platform/engine/core/world.h"

namespace ardeno::tracking {

void RenderTextureToProjector::SetupTexture(RenderTextureSizeSetting textureSize) {
    const engine::Settings& s = GetWorld()->GetSettings();
    const TextureSize size = SizeFor(textureSize, s.screenWidth, s.screenHeight);
    _texture = std::make_shared<engine::RenderTexture>(size.width, size.height, 16);
    engine::Require(GetComponent<engine::Camera>(), "the camera on this object").targetTexture = _texture;
    engine::Projector& projector = engine::Require(_projector.Get(), "_projector");
    engine::Require(projector.material.get(), "the projector's material").SetTexture("_ShadowTex", _texture);
}

}  // namespace ardeno::tracking
