// The screen: the frame's image as the renderer drew it (clear colour, scene, GUI
// boxes and text), its own fill without a renderer, and the PNG files it is
// written to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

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

class ScreenTest : public testing::ScreenFixture {};

TEST_F(ScreenTest, ImageHoldsTheClearColourAndTheGuiBoxes) {
    GuiStyle red;
    red.backgroundColor = Color(1, 0, 0, 1);
    GuiStyle halfWhite;
    halfWhite.backgroundColor = Color(1, 1, 1, 0.5f);
    script->gui = [&] {
        Gui& g = world->GetSystem<Gui>();
        g.Box({0, 0, 10, 5}, "", red);           // top left corner
        g.Button({30, 15, 10, 5}, "", halfWhite);  // bottom right, over the clear colour
        g.Label({10, 10, 10, 5}, "text");          // no background
    };
    screen();
    Step();
    EXPECT_EQ(screen().Width(), 40);
    EXPECT_EQ(screen().Height(), 20);
    EXPECT_EQ(screen().Pixel(0, 0), (Rgba{255, 0, 0, 255}));
    // A box covers its start but not its end: x 0 to 9 and y 0 to 4 are red, so column 10 and row
    // 5 already show the clear colour.
    EXPECT_EQ(screen().Pixel(9, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(screen().Pixel(10, 4), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(screen().Pixel(9, 5), (Rgba{0, 0, 255, 255}));
    // Half white over blue: red and green become 0.5 * 255, rounded to 128, while blue stays 255.
    EXPECT_EQ(screen().Pixel(39, 19), (Rgba{128, 128, 255, 255}));
    EXPECT_EQ(screen().Pixel(15, 12), (Rgba{0, 0, 255, 255}));

    // Column 40 is one past the last. Such a read gives all zeros and logs the one error counted
    // below.
    EXPECT_EQ(screen().Pixel(40, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);

    // A camera that renders into a texture does not clear the screen.
    camera->targetTexture = std::make_shared<Texture>(8, 8);
    script->gui = nullptr;
    Step();
    // With no camera clearing the screen, it is opaque black rather than last frame's blue.
    EXPECT_EQ(screen().Pixel(20, 10), (Rgba{0, 0, 0, 255}));
    // Once that texture is destroyed the camera draws on the screen again.
    world->DestroyImmediate(camera->targetTexture.get());
    Step();
    EXPECT_EQ(screen().Pixel(20, 10), (Rgba{0, 0, 255, 255}));
}

// Builds a bare World instead of using the fixture, whose SetUp asks for the RenderSystem. The
// fill is expected to be opaque here too, though the camera's background alpha is 0.
TEST(ScreenWithoutRenderer, FillsTheClearColourAndGuiBoxesItself) {
    World world;
    world.GetSettings().screenWidth = 8;
    world.GetSettings().screenHeight = 4;
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->backgroundColor = Color(0, 1, 0, 0);
    Screen& screen = world.GetSystem<Screen>();
    world.Step(0.02f);
    EXPECT_EQ(screen.Pixel(3, 2), (Rgba{0, 255, 0, 255}));
}

TEST_F(ScreenTest, PngFilesRefuseMalformedImagesAndFiles) {
    std::string error;
    // One byte short of the 64 that 4 x 4 pixels need; the write must fail without leaving a file.
    RgbaImage shortImage{4, 4, std::vector<std::uint8_t>(4 * 4 * 4 - 1)};
    EXPECT_FALSE(WritePng((dir / "short.png").string(), shortImage, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir / "short.png"));

    std::ofstream(dir / "fake.png") << "not a png at all";
    // Filled beforehand so that the last check can show that failed reads leave the caller's image
    // untouched.
    RgbaImage out{1, 1, {1, 2, 3, 4}};
    // Emptied so that the message checked below must come from the reads, not from the earlier
    // write.
    error.clear();
    EXPECT_FALSE(ReadPng((dir / "fake.png").string(), out, &error));
    EXPECT_FALSE(ReadPng((dir / "missing.png").string(), out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace engine
