// Screenshots: PNG files of the screen's image at a frame's end, with and without
// a renderer that draws the scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/capture/screen_capture.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/material.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/ui/gui.h"
#include "platform/engine/media/png_file.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/services/screen.h"
#include "tests/platform/engine/screen_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::Rgba;

// Queues a capture by file name, runs one frame with the fixture's Step, then reads the PNG back
// from the fixture's folder and compares its size and pixels. A request alone writes nothing, so a
// test must call Step before it reads the file. The world, camera and script come from the
// fixture, and the script's update and gui callbacks let a test act in the middle of a frame.
class ScreenCaptureTest : public testing::ScreenFixture {
protected:
    ScreenCapture& capture() { return world->GetSystem<ScreenCapture>(); }
};

TEST_F(ScreenCaptureTest, ScreenshotIsAPngOfTheScreenSizeInAFolderItMakesAndIsReplaced) {
    capture().CaptureScreenshot("ScreenShots/qqaz.png");
    EXPECT_FALSE(fs::exists(dir / "ScreenShots"));  // taken at the end of the next frame
    Step();
    const fs::path file = dir / "ScreenShots" / "qqaz.png";
    RgbaImage first = Read(file);
    EXPECT_EQ(first.width, 40);
    EXPECT_EQ(first.height, 20);
    EXPECT_EQ(PixelOf(first, 5, 5), (Rgba{0, 0, 255, 255}));

    // A second capture, asked during a frame of another size and colour, is taken
    // at that frame's end and replaces the first.
    world->GetSettings().screenWidth = 30;
    world->GetSettings().screenHeight = 12;
    camera->backgroundColor = Color(0, 1, 0, 1);
    script->update = [&] { capture().CaptureScreenshot("ScreenShots/qqaz.png"); };
    Step();
    script->update = nullptr;
    RgbaImage second = Read(file);
    EXPECT_EQ(second.width, 30);
    EXPECT_EQ(second.height, 12);
    EXPECT_EQ(PixelOf(second, 5, 5), (Rgba{0, 255, 0, 255}));
    // One entry means the second file took the first one's place and left no extra copy beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "ScreenShots"), fs::directory_iterator()), 1);
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(ScreenCaptureTest, ScreenshotShowsTheDrawnSceneAndTheGuiText) {
    if (!world->GetSystem<RenderSystem>().Ready()) GTEST_SKIP() << world->GetSystem<RenderSystem>().Failure();
    // A white quad over the left half of the view, 5 units in front of the camera.
    camera->SetProjectionMatrix(glm::orthoLH_NO(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f));
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::vector<Vector3>{{-1, -1, 5}, {0, -1, 5}, {0, 1, 5}, {-1, 1, 5}});
    mesh->SetTriangles(std::vector<std::int32_t>{0, 1, 2, 0, 2, 3});
    GameObject* quad = Make("Quad");
    quad->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    quad->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>(
        std::make_shared<Shader>("Unlit/Color", std::vector<ShaderProperty>{{"_Color", ShaderPropertyType::Color}})));
    GuiStyle style;
    style.fontSize = 10;
    style.textColor = Color(1, 1, 0, 1);
    // Holds style by reference, so style must outlive the Step that draws the label.
    script->gui = [&] { world->GetSystem<Gui>().Label({22, 2, 18, 16}, "W", style); };
    capture().CaptureScreenshot("drawn.png");
    Step();
    const RgbaImage shot = Read(dir / "drawn.png");
    // The view spans x from -1 to 1 over 40 columns, so the quad, which ends at x = 0, covers
    // columns 0 to 19. Column 35 keeps the background, and row 18 is just past the label's
    // rectangle, which starts at 2 and is 16 high.
    EXPECT_EQ(PixelOf(shot, 5, 10), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelOf(shot, 35, 18), (Rgba{0, 0, 255, 255}));
    // Only the yellow text passes both limits: the blue background has no red, and the white quad
    // has full blue.
    int ink = 0;
    for (int row = 2; row < 14; ++row)
        for (int x = 22; x < 34; ++x) ink += PixelOf(shot, x, row)[0] > 128 && PixelOf(shot, x, row)[2] < 128;
    EXPECT_GT(ink, 5) << "the label's yellow glyph";
    EXPECT_EQ(shot.pixels, screen().Image().pixels);
}

TEST_F(ScreenCaptureTest, UnwritableCaptureIsAnErrorLine) {
    // A plain file now holds this name, so a folder of the same name cannot be made for the shot.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    capture().CaptureScreenshot("blocker/shot.png");
    capture().CaptureScreenshot("");
    Step();
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 2u);
    // Failed requests leave the queue too, so a later frame does not try them again.
    EXPECT_TRUE(capture().PendingCaptures().empty());
}

}  // namespace
}  // namespace engine
