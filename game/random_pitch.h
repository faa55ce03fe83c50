// Gives the audio source on its own object a random pitch each time it is enabled.
#pragma once

#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// On each enabling and before the first frame the pitch is drawn uniformly from
// [randomRange.x, randomRange.y], both ends included (the world's Random). A
// component enabled from the start draws twice; the second draw holds.
class RandomPitch : public engine::Component {
public:
    engine::Vector2 randomRange{0.9f, 1.1f};

    static constexpr auto SavedFields() { return std::tuple{engine::Saved("randomRange", &RandomPitch::randomRange)}; }
    RandomPitch() = default;
    RandomPitch(const RandomPitch& other) : Component(other) { engine::CopySavedFields(*this, other, SavedFields()); }

    void OnEnable() override { SetRandomPitch(); }
    void Start() override { SetRandomPitch(); }

private:
    void SetRandomPitch();
};

}  // namespace ardeno::game
