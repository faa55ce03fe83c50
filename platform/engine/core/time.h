// The world's clock, advanced once per frame by World::Step.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    float time = 0;               // game time: sum of scaled frame times
    float deltaTime = 0;          // this frame's time, scaled
    float unscaledDeltaTime = 0;  // this frame's time as given to Step
    float smoothDeltaTime = 0;    // scaled frame time, smoothed over recent frames
    float fixedDeltaTime = 0.02f; // fixed time step of physics-like systems
    float timeScale = 1;          // 0 freezes game time
    float unscaledTime = 0;
    std::int64_t frameCount = 0;  // frames begun so far
};

}  // namespace engine
