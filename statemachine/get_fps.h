// The frame rate into a float variable, every frame or once a second.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// storeFloat = 1 / the engine's smoothed frame time, each frame, or with
// everySecond each time the frame times summed in timeDelta reach a second (the sum
// carries over between entries of the state). While the smoothed frame time is 0
// (game time stopped) storeFloat keeps its value. Never finishes by itself.
class GetFPS : public fsm::StateAction {
public:
    fsm::FloatParam storeFloat;
    fsm::BoolParam everySecond;
    void OnUpdate() override;
    static void Register(fsm::ActionRegistry& registry);

private:
    void Store(float smoothDeltaTime);
    float timeDelta = 0;
};

}  // namespace ardeno::statemachine
