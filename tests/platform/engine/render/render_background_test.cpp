// The picture behind the scene (an AR camera's view): it covers the screen after a
// camera's colour clear, cut to the screen's shape, under what the scene draws.
#include <gtest/gtest.h>

#include "platform/engine/media/texture_2d.h"
#include "platform/engine/render/scene_pass.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine {
namespace {

using testing::Near;

class RenderBackgroundTest : public testing::RenderFixture {
protected:
    // Four columns red, green, blue, white; the top row darker (half) than the bottom,
    // so that both the cut and the picture's way up show.
    static std::shared_ptr<Texture2D> Stripes() {
        auto t = std::make_shared<Texture2D>(4, 2);
        const Color32 bottom[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        std::vector<Color32> pixels;
        for (const auto& c : bottom) pixels.push_back(c);  // row 0 is the bottom row
        for (const auto& c : bottom)
            pixels.push_back({static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2),
                              static_cast<std::uint8_t>(c.b / 2), 255});
        EXPECT_TRUE(t->SetPixels32(pixels));
        t->Apply();
        return t;
    }
};

TEST_F(RenderBackgroundTest, CoversTheScreenCutToItsShapeRightWayUp) {
    camera->backgroundColor = Color(1, 0, 1, 1);
    renderer->SetBackground(Stripes());
    Step();
    // Twice as wide as the square screen: its middle half shows (green and blue).
    // Sampled between texel centres, a pixel takes a few levels of its neighbour.
    EXPECT_TRUE(Near(At(16, 48), {0, 255, 0, 255}, 8));
    EXPECT_TRUE(Near(At(48, 48), {0, 0, 255, 255}, 8));
    EXPECT_TRUE(Near(At(16, 16), {0, 127, 0, 255}, 8));
    EXPECT_TRUE(Near(At(48, 16), {0, 0, 127, 255}, 8));
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(RenderBackgroundTest, LiesBehindTheSceneAndOnlyWhereACameraClearsItsColour) {
    renderer->SetBackground(Stripes());
    MakeQuad("red", QuadMesh(-1, -1, 0, 1, 5), Unlit(Color(1, 0, 0, 1)));
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, -0.5f), {255, 0, 0, 255}));  // the scene on top
    EXPECT_TRUE(Near(At(48, 48), {0, 0, 255, 255}, 8));          // the picture beside it

    // A camera keeping the colour it finds does not paint the picture over what the
    // cameras before it drew.
    camera->clearFlags = CameraClearFlags::Depth;
    camera->cullingMask = 0;
    Camera* first = MakeCamera("First", -1);
    first->backgroundColor = Color(1, 1, 0, 1);
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, -0.5f), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(48, 48), {0, 0, 255, 255}, 8));
    // A picture with no pixels leaves the clear colour.
    renderer->SetBackground(std::make_shared<Texture2D>(0, 0));
    Step();
    EXPECT_TRUE(Near(At(48, 48), {255, 255, 0, 255}));
}

TEST(CoverCropTest, CutsTheOverflowOfTheLongerSide) {
    struct Case {
        int pw, ph, tw, th;
        CoverCrop expected;
    };
    const Case cases[] = {
        {4, 2, 64, 64, {0.25f, 0, 0.75f, 1}},        // wider: sides cut
        {480, 640, 540, 1170, {0.1923f, 0, 0.8077f, 1}},  // a portrait camera on a taller phone screen
        {2, 4, 64, 64, {0, 0.25f, 1, 0.75f}},        // taller: top and bottom cut
        {640, 480, 1280, 960, {0, 0, 1, 1}},          // the same shape
        {0, 480, 64, 64, {0, 0, 1, 1}},               // no picture
        {640, 480, 0, 64, {0, 0, 1, 1}},              // no screen
    };
    for (const Case& c : cases) {
        const CoverCrop got = CoverCropOf(c.pw, c.ph, c.tw, c.th);
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " on " + std::to_string(c.tw) + "x" +
                     std::to_string(c.th));
        EXPECT_NEAR(got.u0, c.expected.u0, 1e-3);
        EXPECT_NEAR(got.v0, c.expected.v0, 1e-3);
        EXPECT_NEAR(got.u1, c.expected.u1, 1e-3);
        EXPECT_NEAR(got.v1, c.expected.v1, 1e-3);
    }
}

}  // namespace
}  // namespace engine
