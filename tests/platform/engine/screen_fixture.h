// A world drawn into a 40x20 screen for the screen's and the screenshots' tests: a main
// camera clearing to blue, a component whose Update and OnGUI the test scripts, a
// working folder of the test's own, and the PNG files read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/media/camera.h"
#include "platform/engine/media/png_file.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/services/screen.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine::testing {

using Rgba = std::array<std::uint8_t, 4>;

class Scripted : public Component {
public:
    std::function<void()> update, gui;
    void Update() override {
        if (update) update();
    }
    void OnGUI() override {
        if (gui) gui();
    }
};

class ScreenFixture : public WorldFixture {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("engine-screen-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        world->GetSettings().screenWidth = 40;
        world->GetSettings().screenHeight = 20;
        world->GetSettings().workingFolder = dir.string();
        GameObject* camObject = Make("Main Camera");
        camObject->tag = "MainCamera";
        camera = camObject->AddComponent<Camera>();
        camera->backgroundColor = Color(0, 0, 1, 0);
        script = Make("Script")->AddComponent<Scripted>();
        // The screen shows what the renderer drew; without a GL it keeps its own
        // fill of clear colour and GUI boxes, which these tests also describe.
        world->GetSystem<RenderSystem>();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    Screen& screen() { return world->GetSystem<Screen>(); }
    RgbaImage Read(const std::filesystem::path& p) {
        RgbaImage img;
        std::string error;
        EXPECT_TRUE(ReadPng(p.string(), img, &error)) << error;
        return img;
    }
    static Rgba PixelOf(const RgbaImage& img, int x, int row) {
        const std::size_t i = (static_cast<std::size_t>(row) * img.width + x) * 4;
        return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2], img.pixels[i + 3]};
    }

    std::filesystem::path dir;
    Camera* camera = nullptr;
    Scripted* script = nullptr;
};

}  // namespace engine::testing
