// The headless frame drivers' pace: a fixed step runs as fast as it can except
// while the world needs the wall clock; real time keeps every frame to it.
#include <gtest/gtest.h>

#include <chrono>

#include "app/fixed_step_driver.h"
#include "app/real_time_driver.h"
#include "platform/engine/core/world.h"

namespace ardeno::app {
namespace {

class RealTimeFollower : public engine::EngineSystem {
public:
    explicit RealTimeFollower(engine::World&) {}
    bool NeedsWallClock() const override { return following; }
    bool following = false;
};

// The wall seconds that frames 1..frames take through the driver, each frame's own
// work taking none.
double Seconds(FrameDriver& driver, const engine::World& world, int frames) {
    const auto start = std::chrono::steady_clock::now();
    driver.Start();
    for (int i = 1; i <= frames; ++i) driver.EndFrame(world, i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(FrameDriverTest, AFixedStepWaitsOutItsGameTimeOnlyWhileTheWorldNeedsTheWallClock) {
    engine::World world;
    world.GetLog().ClearSinks();
    FixedStepDriver driver(0.02f);
    EXPECT_EQ(driver.FrameTime(), 0.02f);
    EXPECT_LT(Seconds(driver, world, 5), 0.1) << "nothing asks for the wall clock: no frame waits";
    world.GetSystem<RealTimeFollower>().following = true;
    EXPECT_GE(Seconds(driver, world, 5), 0.1 - 1e-3);
}

TEST(FrameDriverTest, RealTimeFramesEndNoEarlierThanTheirStepsSinceTheStart) {
    engine::World world;
    world.GetLog().ClearSinks();
    RealTimeDriver driver(0.02f);
    EXPECT_EQ(driver.FrameTime(), 0.02f);
    EXPECT_GE(Seconds(driver, world, 5), 0.1 - 1e-3) << "whatever the world asks";
}

}  // namespace
}  // namespace ardeno::app
