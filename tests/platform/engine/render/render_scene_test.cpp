// The renderer's scene drawing read back from the screen: placement, culling masks,
// depth order, render textures, projectors, alpha order, blend shapes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/media/particle_system.h"
#include "platform/engine/media/projector.h"
#include "platform/engine/media/render_texture.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/media/texture_2d.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine {
namespace {

using testing::Near;
using testing::Rgba;

class RenderSceneTest : public testing::RenderFixture {};

TEST_F(RenderSceneTest, QuadCoversItsPlaceInItsColourOverTheClearColour) {
    camera->backgroundColor = Color(0, 0, 1, 1);
    MakeQuad("quad", QuadMesh(-1, -1, 0, 0), Unlit(Color(1, 0, 0, 1)));
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, -0.5f), {255, 0, 0, 255}));  // lower left quarter
    EXPECT_TRUE(Near(AtPoint(0.5f, 0.5f), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0.5f), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(31, 63), {255, 0, 0, 255}));  // the bottom row, last column of the quad
    EXPECT_TRUE(Near(At(32, 63), {0, 0, 255, 255}));
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(RenderSceneTest, CamerasDrawInDepthOrderAndOnlyTheLayersOfTheirMask) {
    // The main camera sees every layer but 8: a red quad over the whole view. A
    // second camera sees only layer 8 and keeps what was drawn before it (clears
    // only depth): a green quad over the right half.
    camera->cullingMask = ~(1 << 8);
    MakeQuad("red", QuadMesh(-1, -1, 1, 1, 5), Unlit(Color(1, 0, 0, 1)));
    GameObject* green = MakeQuad("green", QuadMesh(0, -1, 1, 1, 5), Unlit(Color(0, 1, 0, 1)));
    green->layer = 8;
    Camera* overlay = MakeCamera("Overlay", 1);
    overlay->cullingMask = 1 << 8;
    overlay->clearFlags = CameraClearFlags::Depth;
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(AtPoint(0.5f, 0), {0, 255, 0, 255}));

    // Drawn first, the layer-8 camera is wiped by the main camera's clear.
    overlay->depth = -1;
    Step();
    EXPECT_TRUE(Near(AtPoint(0.5f, 0), {255, 0, 0, 255}));
    // Without its layer in the mask the main camera shows only the clear colour.
    camera->cullingMask = 1 << 3;
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0), {0, 0, 0, 255}));
    // A disabled camera draws nothing.
    camera->SetEnabled(false);
    overlay->clearFlags = CameraClearFlags::SolidColor;
    overlay->backgroundColor = Color(1, 1, 0, 1);
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0), {255, 255, 0, 255}));
}

TEST_F(RenderSceneTest, RenderTextureDrawnByOneCameraIsSampledByAnother) {
    // The grabbing camera sees layer 9 only: a yellow quad over the left half of its
    // magenta view, into a 16 x 16 render texture.
    auto target = std::make_shared<RenderTexture>(16, 16, 16);
    ASSERT_TRUE(target->Create());
    Camera* grab = MakeCamera("Grabber", -1);
    grab->cullingMask = 1 << 9;
    grab->backgroundColor = Color(1, 0, 1, 1);
    grab->targetTexture = target;
    MakeQuad("yellow", QuadMesh(-1, -1, 0, 1, 5), Unlit(Color(1, 1, 0, 1)))->layer = 9;
    // The main camera does not see layer 9 and shows the texture on a quad.
    camera->cullingMask = ~(1 << 9);
    MakeQuad("screen", QuadMesh(-1, -1, 1, 1, 5), Unlit(Color::White(), target));
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0.5f), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(AtPoint(0.5f, -0.5f), {255, 0, 255, 255}));
    // A created render texture keeps a copy of its pixels, row 0 at the bottom.
    EXPECT_EQ(target->Pixels()[0], (Color32{255, 255, 0, 255}));
    EXPECT_EQ(target->Pixels()[15], (Color32{255, 0, 255, 255}));
    // A material with "_ScreenTex" maps the grabbed image by screen position, so a
    // quad over the right half shows the right half of the image.
    auto screenImage = std::make_shared<Material>(std::make_shared<Shader>("Custom/WorldImage", std::vector<ShaderProperty>{}));
    screenImage->SetTexture("_ScreenTex", target);
    MakeQuad("mask", QuadMesh(-1, -1, 1, 1, 4), screenImage);
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0.5f), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(AtPoint(0.5f, 0.5f), {255, 0, 255, 255}));
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(RenderSceneTest, RenderTextureNothingShowsIsNotDrawnUntilSomethingSamplesIt) {
    // A camera into a texture that keeps no pixels (not created) and that no
    // material, sprite or projector shows: its view is left out of the frame.
    auto target = std::make_shared<RenderTexture>(16, 16, 16);
    Camera* grab = MakeCamera("Grabber", -1);
    grab->cullingMask = 1 << 9;
    grab->backgroundColor = Color(0, 1, 1, 1);
    grab->targetTexture = target;
    MakeQuad("red", QuadMesh(-1, -1, 1, 1, 5), Unlit(Color(1, 0, 0, 1)))->layer = 9;
    camera->cullingMask = ~(1 << 9);
    auto drawsOfAFrame = [&] {
        const std::uint64_t before = renderer->Stats().drawCalls;
        Step();
        return renderer->Stats().drawCalls - before;
    };
    EXPECT_EQ(drawsOfAFrame(), 0u);
    // Shown by a quad, or by a sprite, it is drawn in the same frame, before its
    // sampler: the sampler shows this frame's picture, not a wait.
    struct Case {
        const char* what;
        std::function<GameObject*()> make;
    } cases[] = {
        {"a mesh's material",
         [&] { return MakeQuad("screen", QuadMesh(-1, -1, 1, 1, 5), Unlit(Color::White(), target)); }},
        {"a sprite",
         [&] {
             GameObject* go = Make("sprite");
             go->GetTransform().SetPosition({0, 0, 5});
             go->AddComponent<SpriteRenderer>()->sprite =
                 std::make_shared<Sprite>("picture", target, Rect{0, 0, 16, 16}, Vector2{0.5f, 0.5f}, 8.0f);
             return go;
         }},
    };
    for (const Case& c : cases) {
        GameObject* viewer = c.make();
        const std::uint64_t skipped = renderer->Stats().unreadableSkipped;
        EXPECT_EQ(drawsOfAFrame(), 2u) << c.what;  // the grabber's quad and the viewer
        EXPECT_EQ(renderer->Stats().unreadableSkipped, skipped) << c.what;
        EXPECT_TRUE(Near(AtPoint(0, 0), {255, 0, 0, 255})) << c.what;
        world->Destroy(viewer);
        Step();
        EXPECT_EQ(drawsOfAFrame(), 0u) << c.what << " gone";
    }
    // A texture that keeps its pixels is drawn whoever looks.
    ASSERT_TRUE(target->Create());
    EXPECT_EQ(drawsOfAFrame(), 1u);
    EXPECT_EQ(target->Pixels()[0], (Color32{255, 0, 0, 255}));
}

TEST_F(RenderSceneTest, GlassBendsTheScreenImageAlongItsNormalsAndAMaskCopiesIt) {
    // The grabbed image as above: yellow on the left half, magenta on the right.
    auto target = std::make_shared<RenderTexture>(16, 16, 16);
    ASSERT_TRUE(target->Create());
    Camera* grab = MakeCamera("Grabber", -1);
    grab->cullingMask = 1 << 9;
    grab->backgroundColor = Color(1, 0, 1, 1);
    grab->targetTexture = target;
    MakeQuad("yellow", QuadMesh(-1, -1, 0, 1, 5), Unlit(Color(1, 1, 0, 1)))->layer = 9;
    camera->cullingMask = ~(1 << 9);
    // A quad over the view whose normals lean to the right, as the side of a glass
    // figure does: its refraction pulls the picture from the left.
    auto leaning = QuadMesh(-1, -1, 1, 1, 4);
    const Vector3 n = glm::normalize(Vector3(1, 0, -1));
    leaning->SetNormals(std::vector<Vector3>(4, n));
    auto glass = std::make_shared<Material>(std::make_shared<Shader>("Custom/WorldImage", std::vector<ShaderProperty>{}));
    glass->SetTexture("_ScreenTex", target);
    MakeQuad("glass", leaning, glass);
    struct Case {
        float refraction;  // < 0: no "_Refraction" at all
        bool yellowRightOfTheMiddle;
    };
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{0.5f, true}}) {
        if (c.refraction >= 0) glass->SetFloat("_Refraction", c.refraction);
        Step();
        // 0.5 of a normal leaning 45 degrees reaches 0.35 of the view to the right: the
        // point at x 0.2 shows the image at x -0.15.
        const Rgba at = AtPoint(0.2f, 0);
        if (c.yellowRightOfTheMiddle) {
            EXPECT_GT(at[1], 150) << c.refraction;
            EXPECT_GT(at[0], 150) << c.refraction;
        } else {
            // Without refraction the picture is copied as it is, not shaded.
            EXPECT_TRUE(Near(at, {255, 0, 255, 255})) << c.refraction;
            EXPECT_TRUE(Near(AtPoint(-0.5f, 0), {255, 255, 0, 255})) << c.refraction;
        }
    }
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(RenderSceneTest, RenderTextureSampledBeforeItsCameraDrawsKeepsTheDrawOnItsOwnTarget) {
    // The sampling camera draws first: the texture is made while the screen is bound.
    auto target = std::make_shared<RenderTexture>(8, 8, 16);
    camera->cullingMask = ~(1 << 9);
    MakeQuad("screen", QuadMesh(-1, -1, 0, 1, 5), Unlit(Color::White(), target));
    MakeQuad("red", QuadMesh(0, -1, 1, 1, 5), Unlit(Color(1, 0, 0, 1)));
    Camera* late = MakeCamera("Late grabber", 1);
    late->cullingMask = 1 << 9;
    late->backgroundColor = Color(0, 1, 0, 1);
    late->targetTexture = target;
    Step();
    EXPECT_TRUE(Near(AtPoint(0.5f, 0), {255, 0, 0, 255}));
    Step();
    EXPECT_TRUE(Near(AtPoint(0.5f, 0), {255, 0, 0, 255}));
    // Last frame's green from the texture, drawn before this frame's grab.
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0), {0, 255, 0, 255}));
}

TEST_F(RenderSceneTest, ParticlesFlyOutAsBillboardsAlongTheSystemsForwardAndFade) {
    GameObject* go = Make("sparks");
    go->GetTransform().SetPosition({0, -0.8f, 5});
    go->GetTransform().SetEulerAngles({-90, 0, 0});  // forward turned to +y: up the screen
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 60;
    frameTime = 0.1f;
    Step(10);
    const ParticleBillboards& billboards = renderer->Particles();
    EXPECT_GT(billboards.Count(*ps), 50u);
    // Particles leave at 1 unit a second: after a second they reach y = 0.2, none
    // are far left or right of the narrow cone, and none are below the emitter.
    int above = 0, sides = 0, below = 0;
    for (int row = 0; row < kSide; ++row)
        for (int x = 0; x < kSide; ++x) {
            if (At(x, row)[0] < 40) continue;
            const float y = 1 - (static_cast<float>(row) + 0.5f) / kSide * 2;
            const float px = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1;
            above += y > -0.5f;
            sides += std::abs(px) > 0.7f;
            below += y < -1.0f + 0.05f;
        }
    EXPECT_GT(above, 10);
    EXPECT_EQ(sides, 0);
    EXPECT_EQ(below, 0);
    ps->Stop();
    Step(60);  // past every particle's lifetime
    EXPECT_EQ(billboards.Count(*ps), 0u);
    EXPECT_TRUE(Near(AtPoint(0, 0), {0, 0, 0, 255}));
}

// A burst: every particle leaves as the system starts, out in all directions in the
// main module's colour, added to what lies behind; with gravity they fall, sized by
// the system's scale; all are gone after their lifetime, and a second Play bursts
// again.
TEST_F(RenderSceneTest, ABurstLeavesAtOnceInTheMainModulesColourAndFalls) {
    camera->backgroundColor = Color(0, 0, 0.5f, 1);
    GameObject* go = Make("star");
    go->GetTransform().SetPosition({0, 0.3f, 5});
    go->GetTransform().SetLocalScale({2, 2, 2});  // sizes and speeds doubled
    auto* ps = go->AddComponentWith<ParticleSystem>([](ParticleSystem& p) {
        p.emission.rateOverTime = 0;
        p.emission.burstCount = 40;
        p.main.lifetime = 1;
        p.main.speed = 0.1f;
        p.main.startSize = 0.05f;
        p.main.coneDegrees = 180;
        p.main.gravity = 0.5f;
        p.main.color = Color(1, 0, 0, 1);
        p.main.additive = true;
    });
    frameTime = 0.05f;
    Step();
    const ParticleBillboards& billboards = renderer->Particles();
    EXPECT_EQ(billboards.Count(*ps), 40u);
    Step(9);  // half a second: about 0.1 out, and 2 x 0.5 x 0.5 x 0.25 = 0.125 down
    EXPECT_EQ(billboards.Count(*ps), 40u) << "no more than the burst";
    int red = 0, aboveStart = 0;
    for (int row = 0; row < kSide; ++row)
        for (int x = 0; x < kSide; ++x) {
            const Rgba p = At(x, row);
            if (p[0] < 60) continue;
            ++red;
            EXPECT_GE(p[2], 120) << "added to the blue behind, not laid over it";
            const float y = 1 - (static_cast<float>(row) + 0.5f) / kSide * 2;
            aboveStart += y > 0.3f + 0.25f;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(aboveStart, 0) << "falling, none rose past its speed";
    Step(12);
    EXPECT_EQ(billboards.Count(*ps), 0u);
    ps->Stop();
    ps->Play();
    Step();
    EXPECT_EQ(billboards.Count(*ps), 40u);
}

TEST_F(RenderSceneTest, ProjectorThrowsItsTextureOverTheMeshesItsFrustumCovers) {
    MakeQuad("wall", QuadMesh(-1, -1, 1, 1, 5), Unlit(Color(0.5f, 0.5f, 0.5f, 1)));
    auto red = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32);
    std::vector<Color32> px(4, Color32{255, 0, 0, 255});
    red->SetPixels32(px);
    red->Apply();
    auto material = std::make_shared<Material>(std::make_shared<Shader>("Projector/Multiply", std::vector<ShaderProperty>{}));
    material->SetTexture("_ShadowTex", red);
    GameObject* go = Make("Projector");
    go->GetTransform().SetPosition({0, 0, 0});
    auto* projector = go->AddComponent<Projector>();
    projector->material = material;
    // At depth 5 a 22.6-degree frustum covers about [-1, 1] x [-1, 1] / 2: the middle.
    projector->fieldOfView = 2 * glm::degrees(std::atan(0.5f / 5.0f));
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(AtPoint(-0.8f, -0.8f), {128, 128, 128, 255}));
    EXPECT_TRUE(Near(AtPoint(0.8f, 0.2f), {128, 128, 128, 255}));
    // A disabled projector throws nothing.
    projector->SetEnabled(false);
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {128, 128, 128, 255}));
}

TEST_F(RenderSceneTest, TransparentMeshesBlendBackToFrontWhateverTheirSceneOrder) {
    // The near red quad is made first; drawn in scene order it would end under blue.
    MakeQuad("near red", QuadMesh(-1, -1, 1, 1, 1), Unlit(Color(1, 0, 0, 0.5f)));
    MakeQuad("far blue", QuadMesh(-1, -1, 1, 1, 2), Unlit(Color(0, 0, 1, 0.5f)));
    Step();
    // Blue over black, then red over that.
    EXPECT_TRUE(Near(AtPoint(0, 0), {128, 0, 64, 255}));
    // An opaque quad behind both shows through them; one in front hides them.
    MakeQuad("green wall", QuadMesh(-1, -1, 1, 1, 3), Unlit(Color(0, 1, 0, 1)));
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {128, 64, 64, 255}));
    MakeQuad("white front", QuadMesh(-1, -1, 0, 1, 0.5f), Unlit(Color(1, 1, 1, 1)));
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0), {255, 255, 255, 255}));
}

TEST_F(RenderSceneTest, EqualDepthsDrawInSceneOrderWhateverWasSwitchedOffAndOnBetween) {
    // Two half-transparent quads at the same depth: the later object's lies on top.
    GameObject* set = Make("set");
    GameObject* red = Make("red", set);
    red->AddComponent<MeshFilter>()->SetSharedMesh(QuadMesh(-1, -1, 1, 1, 1));
    MakeQuad("green", QuadMesh(-1, -1, 1, 1, 1), Unlit(Color(0, 1, 0, 0.5f)));
    // Red's renderer comes after green's, on the older object.
    auto* renderer = red->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(Unlit(Color(1, 0, 0, 0.5f)));
    const Rgba greenOverRed{64, 128, 0, 255}, greenAlone{0, 128, 0, 255};
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), greenOverRed));

    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    const std::vector<Case> cases{
        {"renderer", [&](bool on) { renderer->SetEnabled(on); }},
        {"object", [&](bool on) { red->SetActive(on); }},
        {"parent", [&](bool on) { set->SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(false);
        Step();
        EXPECT_TRUE(Near(AtPoint(0, 0), greenAlone));
        c.set(true);
        Step();
        EXPECT_TRUE(Near(AtPoint(0, 0), greenOverRed));
    }
}

TEST_F(RenderSceneTest, BlendShapeWeightsMoveTheSkinnedMeshsVertices) {
    auto mesh = QuadMesh(-1, -1, 0, 1, 5);
    const std::vector<Vector3> right(4, Vector3(1, 0, 0));  // full weight moves it one unit right
    ASSERT_EQ(mesh->AddBlendShape("slide", right), 0);
    GameObject* go = Make("skinned");
    auto* skinned = go->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mesh);
    skinned->SetSharedMaterial(Unlit(Color(1, 1, 1, 1)));
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(AtPoint(0.5f, 0), {0, 0, 0, 255}));
    skinned->SetBlendShapeWeight(0, 100);
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(AtPoint(0.5f, 0), {255, 255, 255, 255}));
    skinned->SetBlendShapeWeight(0, 50);
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.7f, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(AtPoint(0.2f, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(AtPoint(0.7f, 0), {0, 0, 0, 255}));
    // The shared mesh itself never moves.
    EXPECT_EQ(mesh->Vertices()[0], Vector3(-1, -1, 5));
    // Deltas of another count than the vertices are refused.
    EXPECT_EQ(mesh->AddBlendShape("bad", std::vector<Vector3>(3)), -1);
}

TEST_F(RenderSceneTest, CullPropertyHidesBackOrFrontFacesOnTheScreenAndInRenderTextures) {
    // QuadMesh turns counter-clockwise on screen: a back face.
    auto target = std::make_shared<RenderTexture>(8, 8, 16);
    ASSERT_TRUE(target->Create());
    Camera* grab = MakeCamera("Grabber", -1);
    grab->targetTexture = target;
    auto material = Unlit(Color(1, 1, 1, 1));
    MakeQuad("face", QuadMesh(-1, -1, 1, 1, 5), material);
    struct Case {
        float cull;
        bool shown;
    };
    for (const Case c : {Case{0, true}, Case{2, false}, Case{1, true}}) {
        material->SetFloat("_Cull", c.cull);
        Step();
        const std::uint8_t expected = c.shown ? 255 : 0;
        EXPECT_TRUE(Near(AtPoint(0, 0), {expected, expected, expected, 255})) << "_Cull " << c.cull;
        EXPECT_EQ(target->Pixels()[27].r, expected) << "_Cull " << c.cull << " in a render texture";
    }
}

TEST_F(RenderSceneTest, ChangingMeshAndTextureEveryFrameMakesNoGlObjectsAndUploadsOnlyChanges) {
    auto mesh = QuadMesh(-1, -1, 1, 1, 5);
    mesh->MarkDynamic();
    auto texture = std::make_shared<Texture2D>(8, 8, TextureFormat::ETC_RGB4);
    texture->Apply();
    MakeQuad("player", mesh, Unlit(Color::White(), texture));
    Step(2);
    const RenderStats warm = renderer->Stats();
    std::vector<std::uint8_t> bytes(texture->GetRawTextureData().size());
    for (int i = 0; i < 5; ++i) {
        bytes[0] = static_cast<std::uint8_t>(i);
        texture->LoadRawTextureData(bytes);
        texture->Apply();
        const float x = 0.1f * static_cast<float>(i);
        const std::vector<Vector3> v = {{-1 + x, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1 + x, 1, 5}};
        mesh->SetVertices(v);
        Step();
    }
    RenderStats after = renderer->Stats();
    EXPECT_EQ(after.glObjectsCreated, warm.glObjectsCreated);
    EXPECT_EQ(after.textureUploads - warm.textureUploads, 5u);
    EXPECT_EQ(after.meshUploads - warm.meshUploads, 5u);
    // Unchanged, nothing is uploaded again.
    Step(3);
    EXPECT_EQ(renderer->Stats().textureUploads, after.textureUploads);
    EXPECT_EQ(renderer->Stats().meshUploads, after.meshUploads);
    EXPECT_EQ(renderer->Stats().framesDrawn, after.framesDrawn + 3);
}

}  // namespace
}  // namespace engine
