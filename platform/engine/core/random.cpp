// The per-world generator: a Mersenne twister with an inclusive float mapping.
#include "platform/engine/core/random.h"

namespace engine {

Random::Random(World&) : generator_(std::random_device{}()) {}

void Random::InitState(std::uint32_t seed) { generator_.seed(seed); }

namespace {
float Value24(std::mt19937& g) {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes both 0
    // and 1 reachable, which the standard distributions' half-open range does not.
    return static_cast<float>(g() >> 8) / 16777215.0f;
}
}  // namespace

float Random::Value() { return Value24(generator_); }

float Random::Range(float min, float max) {
    const float t = Value();
    // Written so that t = 0 gives min and t = 1 gives max exactly.
    return t >= 1.0f ? max : min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The span may exceed int (Range(INT_MIN, INT_MAX)); draw in 64 bits.
    const std::int64_t span = static_cast<std::int64_t>(max) - min;
    std::uniform_int_distribution<std::int64_t> d(0, span - 1);
    return static_cast<int>(min + d(generator_));
}

}  // namespace engine
