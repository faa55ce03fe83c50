// A machine without a usable EGL display: this binary runs with EGL pointed at no
// driver at all. The renderer says so in one error line, never crashes, and the
// screen keeps its own fill.
#include <gtest/gtest.h>

#include "platform/engine/media/camera.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/services/screen.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/gui.h"

namespace engine {
namespace {

class NoDisplayTest : public testing::WorldFixture {};

TEST_F(NoDisplayTest, RendererFailsWithOneClearErrorLineAndTheScreenFillsItself) {
    world->GetSettings().screenWidth = 16;
    world->GetSettings().screenHeight = 8;
    GameObject* cam = Make("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->backgroundColor = Color(1, 0, 0, 1);
    RenderSystem& renderer = world->GetSystem<RenderSystem>();
    Step(3);
    EXPECT_FALSE(renderer.Ready());
    EXPECT_FALSE(renderer.Failure().empty());
    const auto errors = LogTexts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Renderer: cannot draw"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("EGL"), std::string::npos) << errors[0];
    EXPECT_EQ(world->GetSystem<Screen>().Pixel(3, 3), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(renderer.Stats().framesDrawn, 0);
}

}  // namespace
}  // namespace engine
