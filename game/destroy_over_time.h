// A countdown that destroys its own scene object one second after its lifetime.
#pragma once

#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// StartCounting starts a countdown of lifeTime + 1 seconds of game time, after
// which the component's scene object is destroyed (at the end of that frame).
// Each call starts its own countdown: the first to end destroys the object and,
// with it, the others. A countdown ends without effect when the object is
// deactivated or destroyed first. lifeTime is read when the countdown starts.
class DestroyOverTime : public engine::Component {
public:
    float lifeTime = 1;  // seconds

    static constexpr auto SavedFields() {
        return std::tuple{engine::Saved("lifeTime", &DestroyOverTime::lifeTime)};
    }
    DestroyOverTime() = default;
    DestroyOverTime(const DestroyOverTime& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void StartCounting();

private:
    engine::Routine CountingAndDestroy();
};

}  // namespace ardeno::game
