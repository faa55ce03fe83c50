// The app's random numbers: one generator per world, seedable so runs repeat.
#pragma once

#include <cstdint>
#include <random>

#include "platform/engine/core/engine_system.h"

namespace engine {

class World;

// Reach it with world.GetSystem<Random>(). A new world seeds it from the platform's
// entropy source; InitState(seed) makes every later draw repeatable. Not shared
// between worlds, so tests running side by side do not disturb each other.
class Random : public EngineSystem {
public:
    explicit Random(World& world);

    // Restarts the sequence: the same seed always gives the same draws.
    void InitState(std::uint32_t seed);

    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform between min and max, both ends included (min may exceed max; the
    // result then lies in [max, min]).
    float Range(float min, float max);
    // Uniform integer in [min, max): max is excluded, so Range(0, n) is an index
    // into n elements. An empty range (max <= min) gives min.
    int Range(int min, int max);

private:
    std::mt19937 generator_;
};

}  // namespace engine
