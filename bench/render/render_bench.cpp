// The renderer headless on llvmpipe at 1280 x 720: a frame with the 65,535-vertex
// volumetric model whose 2048² ETC1 texture and geometry change every frame, GUI
// text and a few sprites; the upload of one changed model (texture + mesh buffers)
// beside one plain copy of the same bytes. Rasterising runs on the calling thread
// (LP_NUM_THREADS=0) unless the environment says otherwise: the frame budget is
// for one core.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/engine/capture/screen_capture.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/material.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/render/gl_resources.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/ui/gui.h"

namespace {

using namespace engine;

constexpr int kColumns = 255, kRows = 257;  // 65,535 vertices
constexpr int kTextureSide = 2048;

// Two poses of the model and two texture images, alternated frame by frame as a
// player shows new models.
struct Model {
    std::vector<Vector3> vertices[2];
    std::vector<Vector3> normals[2];
    std::vector<Vector2> uvs;
    std::vector<std::int32_t> triangles;
    std::vector<std::uint8_t> texture[2];

    Model() {
        for (int pose = 0; pose < 2; ++pose) {
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c) {
                    const float u = static_cast<float>(c) / (kColumns - 1), v = static_cast<float>(r) / (kRows - 1);
                    const float theta = u * 6.2831853f, phi = v * 3.1415926f;
                    const float radius = 1.0f + 0.05f * static_cast<float>(pose) * std::sin(theta * 7);
                    const Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
                    vertices[pose].push_back(n * radius);
                    normals[pose].push_back(n);
                    if (pose == 0) uvs.emplace_back(u, v);
                }
            std::mt19937 random(static_cast<unsigned>(pose + 1));
            texture[pose].resize(static_cast<std::size_t>(kTextureSide) * kTextureSide / 2);
            for (auto& b : texture[pose]) b = static_cast<std::uint8_t>(random());
        }
        for (int r = 0; r + 1 < kRows; ++r)
            for (int c = 0; c + 1 < kColumns; ++c) {
                const int i = r * kColumns + c;
                triangles.insert(triangles.end(), {i, i + 1, i + kColumns, i + 1, i + kColumns + 1, i + kColumns});
            }
    }
    std::size_t Bytes() const {
        return texture[0].size() + vertices[0].size() * (2 * sizeof(Vector3) + sizeof(Vector2)) +
               triangles.size() * sizeof(std::uint32_t);
    }
    void Show(int pose, Mesh& mesh, Texture2D& tex) const {
        mesh.SetVertices(vertices[pose]);
        mesh.SetUVs(uvs);
        mesh.SetTriangles(triangles);
        mesh.SetNormals(normals[pose]);
        tex.LoadRawTextureData(texture[pose]);
        tex.Apply();
    }
};

const Model& TheModel() {
    static const Model model;
    return model;
}

class Overlay : public Component {
public:
    int frame = 0;
    void OnGUI() override {
        Gui& g = GetWorld()->GetSystem<Gui>();
        g.Box({10, 10, 300, 90}, "Player");
        g.Label({20, 40, 280, 60}, "Frame " + std::to_string(frame++) + "\nBuffered 12 of 16 models");
        g.Button({1100, 640, 160, 60}, "Next");
    }
};

void BM_RenderFrame(benchmark::State& state) {
    const Model& model = TheModel();
    World world;
    world.GetLog().ClearSinks();
    world.GetSettings().screenWidth = 1280;
    world.GetSettings().screenHeight = 720;
    RenderSystem& renderer = world.GetSystem<RenderSystem>();
    if (!renderer.Ready()) {
        state.SkipWithError(renderer.Failure().c_str());
        return;
    }
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->GetTransform().SetPosition({0, 0, -3});
    cam->AddComponent<Camera>();

    auto mesh = std::make_shared<Mesh>("model");
    mesh->MarkDynamic();
    auto texture = std::make_shared<Texture2D>(kTextureSide, kTextureSide, TextureFormat::ETC_RGB4);
    model.Show(0, *mesh, *texture);
    mesh->RecalculateBounds();
    auto material = std::make_shared<Material>(std::make_shared<Shader>("Unlit/Texture", std::vector<ShaderProperty>{}));
    material->SetMainTexture(texture);
    material->SetFloat("_Cull", 2);  // a closed surface: its back faces never show
    // Arg 0 leaves the model out: what the rest of the frame (GUI, sprites, clear,
    // read-back) costs by itself.
    const bool withModel = state.range(0) != 0;
    GameObject* player = world.CreateGameObject("Player");
    player->SetActive(withModel);
    player->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    player->AddComponent<MeshRenderer>()->SetSharedMaterial(material);

    auto white = std::make_shared<Texture2D>(32, 32, TextureFormat::RGBA32);
    std::vector<Color32> px(32 * 32, Color32{255, 255, 255, 200});
    white->SetPixels32(px);
    white->Apply();
    auto sprite = std::make_shared<Sprite>("card", white, Rect{0, 0, 32, 32});
    for (int i = 0; i < 4; ++i) {
        GameObject* s = world.CreateGameObject("Sprite " + std::to_string(i));
        s->GetTransform().SetPosition({-1.5f + static_cast<float>(i), -1.2f, -0.5f});
        auto* sr = s->AddComponent<SpriteRenderer>();
        sr->sprite = sprite;
        sr->color = Color(1, 0.5f * static_cast<float>(i % 2), 0, 1);
    }
    world.CreateGameObject("Overlay")->AddComponent<Overlay>();

    int pose = 0;
    for (int i = 0; i < 3; ++i) {  // warm-up: first uploads, shader compiles, glyphs
        model.Show(pose ^= 1, *mesh, *texture);
        world.Step(1.0f / 30);
    }
    const std::uint64_t objects = renderer.Stats().glObjectsCreated;
    for (auto _ : state) {
        model.Show(pose ^= 1, *mesh, *texture);
        world.Step(1.0f / 30);
    }
    const RenderStats s = renderer.Stats();
    state.counters["gl_objects_made_per_frame"] = static_cast<double>(s.glObjectsCreated - objects) /
                                                  static_cast<double>(state.iterations());
    state.counters["texture_uploads"] = static_cast<double>(s.textureUploads);
    state.counters["compressed_uploads"] = static_cast<double>(s.compressedTextureUploads);
    if (const char* shot = getenv("RENDER_BENCH_SHOT"); shot && withModel) {
        world.GetSystem<ScreenCapture>().CaptureScreenshot(shot);  // to look at the frame
        world.Step(1.0f / 30);
    }
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The scene pass over a scene shaped like the programme's: many objects that draw
// nothing (sets, anchors, scripts), a share of hidden sets, and some live
// drawables, seen by three cameras at a small screen so that what is measured is
// the pass finding what to draw rather than the rasteriser. Arg: objects in the
// scene (a tenth of them draw, half of those are in a hidden set).
void BM_ScenePassFind(benchmark::State& state) {
    World world;
    world.GetLog().ClearSinks();
    world.GetSettings().screenWidth = 64;
    world.GetSettings().screenHeight = 64;
    RenderSystem& renderer = world.GetSystem<RenderSystem>();
    if (!renderer.Ready()) {
        state.SkipWithError(renderer.Failure().c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) {
        GameObject* cam = world.CreateGameObject("Camera " + std::to_string(i));
        cam->GetTransform().SetPosition({0, 0, -5});
        auto* c = cam->AddComponent<Camera>();
        c->depth = static_cast<float>(i);
        c->clearFlags = i == 0 ? CameraClearFlags::SolidColor : CameraClearFlags::Depth;
    }
    auto mesh = std::make_shared<Mesh>("quad");
    const std::vector<Vector3> corners{{-0.1f, -0.1f, 0}, {0.1f, -0.1f, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}};
    const std::vector<std::int32_t> triangles{0, 1, 2, 0, 2, 3};
    mesh->SetVertices(corners);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    auto material = std::make_shared<Material>(std::make_shared<Shader>("Unlit/Color", std::vector<ShaderProperty>{}));
    const int objects = static_cast<int>(state.range(0));
    GameObject* hidden = world.CreateGameObject("Hidden set");
    hidden->SetActive(false);
    GameObject* shown = world.CreateGameObject("Shown set");
    for (int i = 0; i < objects; ++i) {
        const bool draws = i % 10 == 0;
        GameObject* parent = !draws ? shown : (i % 20 == 0 ? hidden : shown);
        GameObject* go = world.CreateGameObject("Object " + std::to_string(i), &parent->GetTransform());
        go->GetTransform().SetLocalPosition({static_cast<float>(i % 17) * 0.2f - 1.6f, 0, 0});
        if (!draws) continue;
        go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    }
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 30);
    for (auto _ : state) world.Step(1.0f / 30);
    state.counters["draw_calls_per_frame"] =
        static_cast<double>(renderer.Stats().drawCalls) / static_cast<double>(renderer.Stats().framesDrawn);
}
BENCHMARK(BM_ScenePassFind)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// The upload of a changed model alone: the texture in its ETC1 form into the same GL
// texture, the mesh's arrays into its buffers in place, finished by the GL.
void BM_ModelUpload(benchmark::State& state) {
    const Model& model = TheModel();
    std::string error;
    auto device = GlResources::Create(&error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto mesh = std::make_shared<Mesh>("model");
    mesh->MarkDynamic();
    auto texture = std::make_shared<Texture2D>(kTextureSide, kTextureSide, TextureFormat::ETC_RGB4);
    int pose = 0;
    model.Show(pose, *mesh, *texture);
    device->Textures().View(texture);
    device->Meshes().Draw(mesh);
    glFinish();
    for (auto _ : state) {
        state.PauseTiming();
        model.Show(pose ^= 1, *mesh, *texture);
        state.ResumeTiming();
        device->Textures().View(texture);
        device->Meshes().Draw(mesh);
        glFinish();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model.Bytes()));
    state.counters["model_MiB"] = static_cast<double>(model.Bytes()) / (1 << 20);
}
BENCHMARK(BM_ModelUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// One plain copy of the same bytes, into memory that was already touched.
void BM_CopyModelBytes(benchmark::State& state) {
    const Model& model = TheModel();
    std::vector<std::uint8_t> to(model.Bytes(), 1);
    int pose = 0;
    for (auto _ : state) {
        pose ^= 1;
        std::uint8_t* out = to.data();
        auto put = [&](const void* p, std::size_t n) {
            std::memcpy(out, p, n);
            out += n;
        };
        put(model.texture[pose].data(), model.texture[pose].size());
        put(model.vertices[pose].data(), model.vertices[pose].size() * sizeof(Vector3));
        put(model.uvs.data(), model.uvs.size() * sizeof(Vector2));
        put(model.normals[pose].data(), model.normals[pose].size() * sizeof(Vector3));
        put(model.triangles.data(), model.triangles.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model.Bytes()));
}
BENCHMARK(BM_CopyModelBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);  // one core, unless asked otherwise
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
