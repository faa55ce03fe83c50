// Keeping fixed steps to the wall clock.
#include "app/real_time_driver.h"

#include <thread>

namespace ardeno::app {

void RealTimeDriver::EndFrame(const engine::World&, long long frame) {
    const double due = static_cast<double>(frame) * static_cast<double>(step_);
    std::this_thread::sleep_until(start_ + std::chrono::duration<double>(due));
}

}  // namespace ardeno::app
