// Frames of one fixed game-time step, as fast as the machine runs them, except
// while the world needs the wall clock (World::NeedsWallClock: a sequence playing
// whose codec delivers on it): a frame then takes at least its step of wall time.
#pragma once

#include <chrono>

#include "app/frame_driver.h"

namespace ardeno::app {

class FixedStepDriver : public FrameDriver {
public:
    explicit FixedStepDriver(float step) : step_(step) {}

    // The world's own clocks (a sequence's codec) follow its game time: what they deliver
    // depends on the frames alone, and no frame need wait for the wall clock.
    void Attach(engine::World& world) override;
    void Start() override { frameStart_ = std::chrono::steady_clock::now(); }
    float FrameTime() const override { return step_; }
    void EndFrame(const engine::World& world, long long frame) override;

private:
    float step_;
    std::chrono::steady_clock::time_point frameStart_{};  // when the frame now ending began
};

}  // namespace ardeno::app
