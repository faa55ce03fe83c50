// Pacing fixed steps by what the world asks.
#include "app/fixed_step_driver.h"

#include <thread>

#include "platform/engine/core/world.h"

namespace ardeno::app {

void FixedStepDriver::Attach(engine::World& world) { world.SetClocksFollowGameTime(true); }

void FixedStepDriver::EndFrame(const engine::World& world, long long) {
    if (world.NeedsWallClock())
        std::this_thread::sleep_until(frameStart_ + std::chrono::duration<double>(static_cast<double>(step_)));
    frameStart_ = std::chrono::steady_clock::now();
}

}  // namespace ardeno::app
