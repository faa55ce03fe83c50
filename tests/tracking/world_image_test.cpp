// The world image: texture sizes from the screen, and handing it to materials.
#include <gtest/gtest.h>

#include "platform/engine/media/camera.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/testing/world_fixture.h"
#include "tracking/render_texture_to_projector.h"
#include "tracking/world_image_grabber.h"

namespace ardeno::tracking {
namespace {

class WorldImageTest : public engine::testing::WorldFixture {
protected:
    engine::Camera* cam = nullptr;
    void SetUp() override { cam = Make("RealWorldCamera")->AddComponent<engine::Camera>(); }
    // The settings are filled in before the grabber is set up, because its texture is already
    // sized and attached to the camera when this returns.
    WorldImageGrabber* Grabber(RenderTextureSizeSetting setting) {
        return Make("Grabber")->AddComponentWith<WorldImageGrabber>([&](WorldImageGrabber& g) {
            g.realWorldCamera = engine::Ref<engine::Camera>(cam);
            g.renderTextureSize = setting;
        });
    }
};

// Odd sizes show that the division drops the remainder: 1081 / 2 gives 540, 2341 / 2 gives 1170
// and 2341 / 4 gives 585. Rounding up would make the textures one pixel too large.
TEST_F(WorldImageTest, SizesFollowTheScreenWithIntegerDivision) {
    struct Case {
        int w, h;
        RenderTextureSizeSetting s;
        int tw, th;
    } cases[] = {
        {1080, 2340, RenderTextureSizeSetting::Full, 1080, 2340}, {1080, 2340, RenderTextureSizeSetting::Half, 540, 1170},
        {1080, 2340, RenderTextureSizeSetting::Quater, 270, 585}, {1081, 2341, RenderTextureSizeSetting::Half, 540, 1170},
        {1081, 2341, RenderTextureSizeSetting::Quater, 270, 585}, {1081, 2341, RenderTextureSizeSetting::Full, 1081, 2341},
    };
    for (const auto& c : cases) {
        // The screen size must be set before the grabber is made, as the texture is measured at
        // creation. Earlier grabbers stay in the world, so each pass also checks that the newest
        // one takes over both the camera's target and Instance.
        world->GetSettings().screenWidth = c.w;
        world->GetSettings().screenHeight = c.h;
        WorldImageGrabber* g = Grabber(c.s);
        ASSERT_TRUE(g->_renderTex);
        EXPECT_EQ(g->_renderTex->Width(), c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(g->_renderTex->Height(), c.th);
        EXPECT_EQ(g->_renderTex->Depth(), 16);
        EXPECT_EQ(cam->targetTexture, g->_renderTex);
        EXPECT_EQ(WorldImageGrabber::Instance.Get(), g) << "the one created last wins";
    }
}

TEST_F(WorldImageTest, ReceiversPutTheImageOnTheirOwnMaterialInstances) {
    auto shared = std::make_shared<engine::Material>();
    engine::GameObject* a = Make("A");
    engine::GameObject* b = Make("B");
    {
        // The load scope lets the objects come up together as a loaded scene would. The receivers
        // are added before the grabber exists, so they can only pick up its texture if they look
        // for it after the whole set is there.
        engine::World::LoadScope load(*world);
        // Both renderers begin with the same material. A receiver that wrote to it directly would
        // change the other object as well.
        for (engine::GameObject* go : {a, b}) go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
        a->AddComponent<SetMaskTexture>();
        b->AddComponent<SetTextureOnStart>();
        Grabber(RenderTextureSizeSetting::Half);  // created with the set, after the receivers
    }
    Step();
    auto tex = WorldImageGrabber::Instance->_renderTex;
    auto* ra = a->GetComponent<engine::MeshRenderer>();
    auto* rb = b->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(ra->GetMaterial()->GetTexture("_ScreenTex"), tex);
    EXPECT_EQ(rb->GetMaterial()->GetTexture("_ScreenTex"), tex);
    // Equal textures alone would also pass with one common material. This check and the next show
    // that each renderer got a material of its own and that the original has no such property.
    EXPECT_NE(ra->GetMaterial(), rb->GetMaterial());
    EXPECT_FALSE(shared->HasProperty("_ScreenTex")) << "the shared material is left alone";
}

TEST_F(WorldImageTest, ProjectorTextureIsNewOnEachSetup) {
    world->GetSettings().screenWidth = 1081;
    world->GetSettings().screenHeight = 2341;
    engine::GameObject* p = Make("Projector");
    auto* projector = p->AddComponent<engine::Projector>();
    projector->material = std::make_shared<engine::Material>();
    engine::GameObject* go = Make("ShadowCam");
    auto* shadowCam = go->AddComponent<engine::Camera>();
    // The component shares its object with the camera, and it is this camera that is made to
    // render into the new texture. The projector is passed in by reference and needs a material
    // before SetupTexture is called.
    auto* r = go->AddComponentWith<RenderTextureToProjector>([&](RenderTextureToProjector& c) {
        c._projector = engine::Ref<engine::Projector>(projector);
    });
    r->SetupTexture(RenderTextureSizeSetting::Quater);
    // The first texture is kept in a local because the next SetupTexture replaces _texture, and
    // the two are compared afterwards.
    auto first = r->_texture;
    EXPECT_EQ(first->Width(), 270);
    EXPECT_EQ(first->Height(), 585);
    EXPECT_EQ(shadowCam->targetTexture, first);
    EXPECT_EQ(projector->material->GetTexture("_ShadowTex"), first);
    // A second call has to replace the texture, not resize it, and the material must follow to the
    // new one. Otherwise the projector would go on showing an image the camera no longer draws.
    r->SetupTexture(RenderTextureSizeSetting::Full);
    EXPECT_NE(r->_texture, first);
    EXPECT_EQ(r->_texture->Width(), 1081);
    EXPECT_EQ(projector->material->GetTexture("_ShadowTex"), r->_texture);
}

}  // namespace
}  // namespace ardeno::tracking
