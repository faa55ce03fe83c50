// What a frame may not show: content whose state is not set yet (it awaits its first
// frame's start), a render texture before its camera has drawn it, and a camera's own
// picture thrown back into itself while it draws.
#include <gtest/gtest.h>

#include "platform/engine/media/projector.h"
#include "platform/engine/media/render_texture.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

class RenderReadinessTest : public RenderFixture {};

// Hides its object before the first frame, as a state machine's first state does.
struct HideAtStart : Component {
    void Start() override { GetGameObject()->SetActive(false); }
};

// Makes a quad with a HideAtStart child during its first frame's update.
struct Spawner : Component {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    GameObject* made = nullptr;
    void Update() override {
        if (made) return;
        made = GetWorld()->CreateGameObject("content");
        GameObject* hidden = GetWorld()->CreateGameObject("choice", &made->GetTransform());
        hidden->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        hidden->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        hidden->AddComponent<HideAtStart>();
    }
};

TEST_F(RenderReadinessTest, ContentMadeDuringAFrameIsDrawnOnlyInTheStateItsStartSets) {
    auto* spawner = Make("loader")->AddComponent<Spawner>();
    spawner->mesh = QuadMesh(-1, -1, 1, 1, 5);
    spawner->material = Unlit(Color(1, 1, 1, 1));
    Step();  // made in this frame's update, drawn at its end: not yet started
    ASSERT_NE(spawner->made, nullptr);
    EXPECT_TRUE(Near(AtPoint(0, 0), {0, 0, 0, 255})) << "drawn before its Start hid it";
    EXPECT_TRUE(renderer->ScreenObjects().empty());
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {0, 0, 0, 255}));
    // Shown by its state later, it is drawn at once (its components have started).
    GameObject* choice = spawner->made->GetTransform().GetChild(0)->GetGameObject();
    choice->SetActive(true);
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {255, 255, 255, 255}));
    ASSERT_EQ(renderer->ScreenObjects().size(), 1u);
    EXPECT_EQ(renderer->ScreenObjects()[0], choice);
}

TEST_F(RenderReadinessTest, ADisabledComponentDoesNotHoldItsObjectBack) {
    GameObject* go = MakeQuad("wall", QuadMesh(-1, -1, 1, 1, 5), Unlit(Color(0, 1, 0, 1)));
    go->AddComponent<HideAtStart>()->SetEnabled(false);  // never starts while disabled
    Step();
    EXPECT_FALSE(go->AwaitsFirstFrame());
    EXPECT_TRUE(Near(AtPoint(0, 0), {0, 255, 0, 255}));
}

TEST_F(RenderReadinessTest, ARenderTextureIsSampledOnlyOnceItsCameraHasDrawnIt) {
    // The screen camera draws before the texture's camera: on the first frame the
    // texture holds nothing, and the quad that shows it waits.
    auto target = std::make_shared<RenderTexture>(8, 8, 16);
    camera->cullingMask = ~(1 << 9);
    MakeQuad("shows the texture", QuadMesh(-1, -1, 1, 1, 5), Unlit(Color::White(), target));
    GameObject* green = MakeQuad("green wall", QuadMesh(-1, -1, 1, 1, 6), Unlit(Color(0, 1, 0, 1)));
    green->layer = 9;
    Camera* grabber = MakeCamera("grabber", 1);
    grabber->cullingMask = 1 << 9;
    grabber->targetTexture = target;
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {0, 0, 0, 255})) << "a render texture was read before anything was drawn into it";
    EXPECT_EQ(renderer->Stats().unreadableSkipped, 1u);
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {0, 255, 0, 255}));  // last frame's picture
    EXPECT_EQ(renderer->Stats().unreadableSkipped, 1u);
    // Made anew at another size it holds no picture again until drawn.
    target->Release();
    auto bigger = std::make_shared<RenderTexture>(16, 16, 16);
    grabber->targetTexture = bigger;
    world->FindObjectsOfType<MeshRenderer>()[0]->SetSharedMaterial(Unlit(Color::White(), bigger));
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {0, 0, 0, 255}));
    Step();
    EXPECT_TRUE(Near(AtPoint(0, 0), {0, 255, 0, 255}));
}

TEST_F(RenderReadinessTest, AProjectorNeverThrowsThePictureItsCameraIsDrawing) {
    // A light camera draws a grey wall into its texture, and a projector at the same
    // place throws that texture, tinted red, over the wall. In the light camera's own
    // view the projector would read the picture being drawn: the tint fed back into
    // itself frame after frame. The light camera sees the bare wall; the screen
    // camera sees it under the light's tinted picture.
    auto light = std::make_shared<RenderTexture>(16, 16, 16);
    ASSERT_TRUE(light->Create());  // keeps a copy of its pixels to read here
    MakeQuad("wall", QuadMesh(-1, -1, 1, 1, 5), Unlit(Color(0.5f, 0.5f, 0.5f, 1)));
    Camera* lightCamera = MakeCamera("light camera", -1);
    lightCamera->targetTexture = light;
    auto material = Unlit(Color(1, 0.5f, 0.5f, 1), nullptr, "Projector/Multiply");
    material->SetTexture("_ShadowTex", light);
    auto* projector = lightCamera->GetGameObject()->AddComponent<Projector>();
    projector->material = material;
    projector->fieldOfView = 60;
    for (int frame = 1; frame <= 4; ++frame) {
        Step();
        ASSERT_EQ(light->Pixels().size(), 256u);
        const Color32 middle = light->Pixels()[8 * 16 + 8];
        EXPECT_NEAR(middle.g, 128, 2) << "frame " << frame << ": the light camera saw its own light";
    }
    // The screen: the light's grey picture, tinted.
    EXPECT_TRUE(Near(AtPoint(0, 0), {128, 64, 64, 255}, 3));
}

}  // namespace
}  // namespace engine::testing
