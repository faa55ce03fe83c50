// Wait: counts the scaled frame time of each frame its state is active.
#include "platform/fsm/actions/wait.h"

#include "platform/engine/core/world.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/state_machine.h"

namespace fsm {

// A new action waits one second, where a cleared time would end it at once.
void Wait::Reset() {
    time = 1.0f;
}

void Wait::OnEnter() {
    elapsed_ = 0;
    if (time.Value() <= 0) Done();
}

void Wait::OnUpdate() {
    if (engine::World* w = GetWorld()) elapsed_ += w->GetTime().deltaTime;
    if (elapsed_ >= time.Value()) Done();
}

void Wait::Done() {
    Finish();
    if (finishEvent.IsSet()) Fsm()->SendEvent(finishEvent.name);
}

void Wait::Register(ActionRegistry& registry) {
    registry.Register<Wait>("Wait").Param("time", &Wait::time).Param("finishEvent", &Wait::finishEvent);
}

}  // namespace fsm
