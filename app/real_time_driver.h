// Frames of one fixed game-time step in real time: frame n ends no earlier than n
// steps after the start, so the game keeps to the wall clock over the whole run
// (a late frame is made up by the ones after it).
#pragma once

#include <chrono>

#include "app/frame_driver.h"

namespace ardeno::app {

class RealTimeDriver : public FrameDriver {
public:
    explicit RealTimeDriver(float step) : step_(step) {}

    void Start() override { start_ = std::chrono::steady_clock::now(); }
    float FrameTime() const override { return step_; }
    void EndFrame(const engine::World& world, long long frame) override;

private:
    float step_;
    std::chrono::steady_clock::time_point start_{};
};

}  // namespace ardeno::app
