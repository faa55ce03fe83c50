// The world image: one render texture at creation, handed to materials at start.
#include "tracking/world_image_grabber.h"

#include "platform/engine/media/renderer.h"
#include "platform/engine/core/require.h"
#include "platform/engine/core/world.h"

namespace ardeno::tracking {

void WorldImageGrabber::Awake() {
    Instance.Claim(this);
    const engine::Settings& s = GetWorld()->GetSettings();
    const TextureSize size = SizeFor(renderTextureSize, s.screenWidth, s.screenHeight);
    _renderTex = std::make_shared<engine::RenderTexture>(size.width, size.height, 16);
    engine::Require(realWorldCamera.Get(), "realWorldCamera").targetTexture = _renderTex;
}

namespace {
void GiveWorldImage(engine::Component& self) {
    engine::MeshRenderer& renderer =
        engine::Require(self.GetComponent<engine::MeshRenderer>(), "the mesh renderer on this object");
    WorldImageGrabber& grabber = engine::Require(WorldImageGrabber::Instance.Get(), "WorldImageGrabber.Instance");
    engine::Require(renderer.GetMaterial().get(), "the renderer's material").SetTexture("_ScreenTex", grabber._renderTex);
}
}  // namespace

void SetMaskTexture::Start() { GiveWorldImage(*this); }
void SetTextureOnStart::Start() { GiveWorldImage(*this); }

}  // namespace ardeno::tracking
