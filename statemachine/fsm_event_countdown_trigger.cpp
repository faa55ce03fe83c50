// FsmEventCountdownTrigger.
#include "statemachine/fsm_event_countdown_trigger.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"

namespace ardeno::statemachine {

void FsmEventCountdownTrigger::StartCountdown() {
    if (executed || !IsAlive()) return;
    StartRoutine(Countdown());
}

engine::Routine FsmEventCountdownTrigger::Countdown() {
    executed = true;
    co_await engine::Seconds(time);
    if (fsm::StateMachine* m = targetFsm.Get()) {
        m->SendEvent(eventName);
    } else {
        engine::LogWarning("FsmEventCountdownTrigger on " + GetGameObject()->Name() + ": no state machine to send '" +
                           eventName + "' to");
    }
    if (engine::World* w = GetWorld()) w->Destroy(this);
}

}  // namespace ardeno::statemachine
