// The countdown of DestroyOverTime.
#include "game/destroy_over_time.h"

#include "platform/engine/core/world.h"

namespace ardeno::game {

void DestroyOverTime::StartCounting() { StartRoutine(CountingAndDestroy()); }

engine::Routine DestroyOverTime::CountingAndDestroy() {
    // One second of grace past the lifetime, so a sound of exactly that length
    // (a clip's length, as the sound action sets it) is never cut short.
    co_await engine::Seconds(lifeTime + 1);
    GetWorld()->Destroy(GetGameObject());
}

}  // namespace ardeno::game
