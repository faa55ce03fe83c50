// AdvanceFade.
#include "statemachine/fade_clock.h"

#include "platform/engine/core/world.h"

namespace ardeno::statemachine {

// Moves a caller's fade time on by one frame and returns the share of the fade done.
float AdvanceFade(const engine::World* world, float& elapsed, float duration) {
    if (world) elapsed += world->GetTime().deltaTime;
    return duration > 0 ? elapsed / duration : 1.0f;
}

}  // namespace ardeno::statemachine
