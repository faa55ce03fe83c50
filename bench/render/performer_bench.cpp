// A frame of the programme's stage at a phone's screen, with and without the
// performer: the smoothed camera drawing the world image into its texture, the
// light camera drawing the stage light's picture into its own, the projector
// throwing that picture back over every opaque mesh, the card's picture under the
// figure and a caption; the figure a new model every frame (geometry and ETC1
// texture), as the sequence player hands it over. Args: screen width, height, the
// figure's vertices (0: no figure; about twice as many triangles), the
// level-of-detail bias (QualitySettings::lodBias; 0: every mesh drawn whole).
// Threads: LP_NUM_THREADS as the environment gives it (the binary's default is the
// calling thread alone).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "codec/tools/synth_performer.h"
#include "platform/engine/capture/screen_capture.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/material.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/projector.h"
#include "platform/engine/media/render_texture.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/services/quality_settings.h"
#include "platform/engine/ui/gui.h"

namespace {

using namespace engine;

constexpr int kTextureSide = 1024;

// Two frames of the synthetic performer, alternated as a player shows new models.
struct Figure {
    std::vector<Vector3> vertices[2], normals[2];
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint8_t> texture[2];

    explicit Figure(std::uint32_t vertexCount) {
        const zyd::SynthPerformer synth(vertexCount, 16);
        for (int f = 0; f < 2; ++f) {
            zyd::Model m;
            std::vector<std::uint8_t> rgba;
            synth.Frame(static_cast<std::uint32_t>(f * 7), &m, &rgba);
            for (std::uint32_t i = 0; i < m.vertexCount; ++i) {
                vertices[f].emplace_back(m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]);
                normals[f].emplace_back(m.normals[i * 3], m.normals[i * 3 + 1], m.normals[i * 3 + 2]);
                if (f == 0) uvs.emplace_back(m.uvs[i * 2], m.uvs[i * 2 + 1]);
            }
            if (f == 0) triangles.assign(m.indices.begin(), m.indices.begin() + m.triangleCount * 3);
            std::mt19937 random(static_cast<unsigned>(f + 1));
            texture[f].resize(static_cast<std::size_t>(kTextureSide) * kTextureSide / 2);
            for (auto& b : texture[f]) b = static_cast<std::uint8_t>(random());
        }
    }
    void Show(int f, Mesh& mesh, Texture2D& tex) const {
        mesh.SetVertices(vertices[f]);
        mesh.SetUVs(uvs);
        mesh.SetTriangles(triangles);
        mesh.SetNormals(normals[f]);
        mesh.RecalculateBounds();
        tex.LoadRawTextureData(texture[f]);
        tex.Apply();
    }
};

class Caption : public Component {
public:
    void OnGUI() override {
        Gui& g = GetWorld()->GetSystem<Gui>();
        g.Label({20, 40, 400, 60}, "Lake: listen to the water");
        g.Button({20, static_cast<float>(GetWorld()->GetSettings().screenHeight) - 100, 120, 60}, "Stats");
    }
};

std::shared_ptr<Material> UnlitMaterial(const Color& color) {
    auto m = std::make_shared<Material>(std::make_shared<Shader>("Unlit", std::vector<ShaderProperty>{}));
    m->SetColor("_Color", color);
    return m;
}

// A camera placed as the tracked one sees the card: from the front, above, looking down.
void Place(GameObject& go) {
    go.GetTransform().SetPosition({0, 0.55f, -1.9f});
    go.GetTransform().SetEulerAngles({12, 0, 0});
}

void BM_PerformerFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto vertexCount = static_cast<std::uint32_t>(state.range(2));
    World world;
    world.GetSystem<QualitySettings>().lodBias = static_cast<float>(state.range(3));
    world.GetLog().ClearSinks();
    world.GetSettings().screenWidth = width;
    world.GetSettings().screenHeight = height;
    RenderSystem& renderer = world.GetSystem<RenderSystem>();
    if (!renderer.Ready()) {
        state.SkipWithError(renderer.Failure().c_str());
        return;
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);

    GameObject* main = world.CreateGameObject("ARCamera");
    main->tag = "MainCamera";
    Place(*main);
    auto* mainCamera = main->AddComponent<Camera>();
    mainCamera->fieldOfView = 30;
    mainCamera->nearClipPlane = 0.01f;
    mainCamera->backgroundColor = Color(0.19f, 0.3f, 0.47f, 1);

    // The world image (the glass figure's background) and the stage light's picture,
    // both a quarter of the screen's sides, as the programme makes them.
    GameObject* smooth = world.CreateGameObject("SmoothCamera");
    Place(*smooth);
    auto* smoothCamera = smooth->AddComponent<Camera>();
    smoothCamera->fieldOfView = 30;
    smoothCamera->depth = -2;
    smoothCamera->cullingMask = -257;
    auto worldImage = std::make_shared<RenderTexture>(width / 4, height / 4, 16);
    smoothCamera->targetTexture = worldImage;

    GameObject* light = world.CreateGameObject("LightCamera");
    Place(*light);
    auto* lightCamera = light->AddComponent<Camera>();
    lightCamera->fieldOfView = 30;
    lightCamera->depth = -1;
    lightCamera->clearFlags = CameraClearFlags::SolidColor;
    lightCamera->backgroundColor = Color(1, 0.8f, 0.55f, 1);
    auto lightImage = std::make_shared<RenderTexture>(width / 4, height / 4, 16);
    lightCamera->targetTexture = lightImage;

    GameObject* stageLight = world.CreateGameObject("StageLight");
    Place(*stageLight);
    auto* projector = stageLight->AddComponent<Projector>();
    projector->fieldOfView = 45;
    projector->aspectRatio = aspect;
    projector->nearClipPlane = 0.05f;
    projector->farClipPlane = 5;
    projector->material = UnlitMaterial(Color(1, 0.9f, 0.75f, 1));
    projector->material->SetTexture("_ShadowTex", lightImage);

    // The card's picture: a sprite lying flat under the figure, as the programme shows it.
    auto cardPicture = std::make_shared<Texture2D>(256, 256, TextureFormat::RGBA32);
    std::vector<Color32> px(256 * 256);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = Color32{static_cast<std::uint8_t>(180 + (i % 7)), 220, static_cast<std::uint8_t>(240 - (i / 256) % 40),
                        255};
    cardPicture->SetPixels32(px);
    cardPicture->Apply();
    GameObject* card = world.CreateGameObject("Card");
    card->GetTransform().SetEulerAngles({90, 0, 0});
    card->AddComponent<SpriteRenderer>()->sprite =
        std::make_shared<Sprite>("card", cardPicture, Rect{0, 0, 256, 256}, Vector2{0.5f, 0.5f}, 256 / 0.6f);

    const bool withFigure = vertexCount > 0;
    const Figure figure(withFigure ? vertexCount : 16);
    auto mesh = std::make_shared<Mesh>("performer");
    mesh->MarkDynamic();
    auto texture = std::make_shared<Texture2D>(kTextureSide, kTextureSide, TextureFormat::ETC_RGB4);
    figure.Show(0, *mesh, *texture);
    auto material = UnlitMaterial(Color::White());
    material->SetMainTexture(texture);
    GameObject* performer = world.CreateGameObject("Performer");
    performer->GetTransform().SetLocalScale({0.25f, 0.25f, 0.25f});
    performer->SetActive(withFigure);
    performer->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    performer->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    world.CreateGameObject("Caption")->AddComponent<Caption>();

    int pose = 0;
    for (int i = 0; i < 3; ++i) {  // first uploads, shader compiles, glyphs
        figure.Show(pose ^= 1, *mesh, *texture);
        world.Step(1.0f / 30);
    }
    for (auto _ : state) {
        figure.Show(pose ^= 1, *mesh, *texture);
        world.Step(1.0f / 30);
    }
    if (const char* shot = getenv("PERFORMER_BENCH_SHOT"); shot && withFigure) {
        // To look at the frame: <shot>-<width>x<height>-<vertices>-<bias>.png
        world.GetSystem<ScreenCapture>().CaptureScreenshot(std::string(shot) + "-" + std::to_string(width) + "x" +
                                                           std::to_string(height) + "-" + std::to_string(vertexCount) +
                                                           "-" + std::to_string(state.range(3)) + ".png");
        world.Step(1.0f / 30);
    }
    state.counters["triangles"] = withFigure ? static_cast<double>(figure.triangles.size() / 3) : 0;
    state.counters["levels_made"] = static_cast<double>(renderer.Stats().meshLevelsMade);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + (withFigure ? " with" : " without") +
                   " lodBias " + std::to_string(state.range(3)));
}
// Without, then with figures of 18k, 52k and 130k triangles, at both phone sizes,
// every mesh whole and then with the levels of detail.
void PerformerArgs(benchmark::internal::Benchmark* b) {
    for (const auto& [w, h] : {std::pair{540, 1170}, std::pair{1080, 2340}})
        for (const int bias : {0, 1})
            for (const int vertices : {0, 9000, 26000, 65000}) b->Args({w, h, vertices, bias});
}
BENCHMARK(BM_PerformerFrame)->Apply(PerformerArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
