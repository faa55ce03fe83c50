// GetFPS.
#include "statemachine/get_fps.h"

#include "platform/engine/core/world.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

void GetFPS::Store(float smoothDeltaTime) {
    if (smoothDeltaTime > 0) storeFloat.SetValue(1.0f / smoothDeltaTime);
}

void GetFPS::OnUpdate() {
    engine::World* world = GetWorld();
    if (!world) return;
    const engine::Time& time = world->GetTime();
    if (!everySecond.Value()) {
        Store(time.smoothDeltaTime);
        return;
    }
    timeDelta += time.deltaTime;
    if (timeDelta >= 1.0f) {
        timeDelta -= 1.0f;
        Store(time.smoothDeltaTime);
    }
}

void GetFPS::Register(fsm::ActionRegistry& registry) {
    registry.Register<GetFPS>("GetFPS")
        .Param("storeFloat", &GetFPS::storeFloat)
        .Param("everySecond", &GetFPS::everySecond);
}

}  // namespace ardeno::statemachine
