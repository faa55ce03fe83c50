// The renderer's scene drawing read back from the screen: placement, culling masks,
// depth order, render textures, projectors, alpha order, blend shapes.
#include <gtest/gtest.h>

#include "platform/engine/media/projector.h"
#include "platform/engine/media/render_texture.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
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

}  // namespace
}  // namespace engine
