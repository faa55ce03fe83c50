// The fixture of the rendering tests: a small headless screen drawn by the
// renderer, a camera looking along +z through an orthographic box, and helpers that
// build quads and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/media/camera.h"
#include "platform/engine/media/material.h"
#include "platform/engine/media/mesh.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/services/screen.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine::testing {

using Rgba = std::array<std::uint8_t, 4>;

inline std::string Show(const Rgba& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
           std::to_string(c[3]) + ")";
}

// Every channel within tolerance.
inline ::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance = 2) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure() << Show(actual) << " is not " << Show(expected) << " within " << tolerance;
    return ::testing::AssertionSuccess();
}

class RenderFixture : public WorldFixture {
protected:
    static constexpr int kSide = 64;

    void SetUp() override {
        world->GetSettings().screenWidth = kSide;
        world->GetSettings().screenHeight = kSide;
        renderer = &world->GetSystem<RenderSystem>();
        // Only a machine without a usable EGL display may skip; CI has one.
        if (!renderer->Ready()) GTEST_SKIP() << "no GL to draw with: " << renderer->Failure();
        log->Clear();
        camera = MakeCamera("Main Camera", 0);
        camera->GetGameObject()->tag = "MainCamera";
    }

    // A camera at the origin looking along +z, seeing x and y in [-1, 1] and z in
    // [0, 10] (orthographic, so positions map linearly onto pixels).
    Camera* MakeCamera(const std::string& name, float depth) {
        Camera* c = Make(name)->AddComponent<Camera>();
        c->depth = depth;
        c->backgroundColor = Color(0, 0, 0, 1);
        c->SetProjectionMatrix(glm::orthoLH_NO(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f));
        return c;
    }

    // A quad in the x-y plane from (x0, y0) to (x1, y1) at depth z, UV (0, 0) at its
    // lower left, facing the camera.
    static std::shared_ptr<Mesh> QuadMesh(float x0, float y0, float x1, float y1, float z = 1) {
        auto mesh = std::make_shared<Mesh>("quad");
        const std::vector<Vector3> v = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        const std::vector<Vector2> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const std::vector<std::int32_t> tris = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(v);
        mesh->SetUVs(uv);
        mesh->SetTriangles(tris);
        mesh->RecalculateBounds();
        return mesh;
    }

    static std::shared_ptr<Material> Unlit(const Color& color, std::shared_ptr<Texture> texture = nullptr,
                                           const std::string& shader = "Unlit/Texture") {
        auto m = std::make_shared<Material>(
            std::make_shared<Shader>(shader, std::vector<ShaderProperty>{{"_Color", ShaderPropertyType::Color}}));
        m->SetColor("_Color", color);
        if (texture) m->SetMainTexture(std::move(texture));
        return m;
    }

    // An object drawing mesh with material.
    GameObject* MakeQuad(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
        GameObject* go = Make(name);
        go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
        return go;
    }

    Screen& screen() { return world->GetSystem<Screen>(); }
    // The pixel at column x and row from the top of the last frame.
    Rgba At(int x, int row) { return screen().Pixel(x, row); }
    // The pixel at a point of the camera's [-1, 1] square (y up).
    Rgba AtPoint(float x, float y) {
        const int col = std::clamp(static_cast<int>((x + 1) * 0.5f * kSide), 0, kSide - 1);
        const int row = std::clamp(static_cast<int>((1 - (y + 1) * 0.5f) * kSide), 0, kSide - 1);
        return At(col, row);
    }

    RenderSystem* renderer = nullptr;
    Camera* camera = nullptr;
};

}  // namespace engine::testing
