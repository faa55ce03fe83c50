// Sends one named event to a state machine some seconds after it is started, then
// removes itself.
#pragma once

#include <string>
#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::statemachine {

// StartCountdown marks the trigger executed at once (so a second call, in the same
// frame or during the wait, does nothing), waits `time` seconds of scaled game time
// in a routine, sends eventName to targetFsm and destroys this component (its object
// stays). The event is never sent inside StartCountdown, even for a time of 0. With
// targetFsm empty at the end, one warning line and the component is still
// destroyed. If the routine is stopped first (object deactivated or destroyed), no
// event goes out and the trigger never starts again.
class FsmEventCountdownTrigger : public engine::Component {
public:
    engine::Ref<fsm::StateMachine> targetFsm;  // never looked up by the trigger itself
    std::string eventName;
    float time = 1.0f;

    static constexpr auto SavedFields() {
        using T = FsmEventCountdownTrigger;
        return std::tuple{engine::Saved("targetFsm", &T::targetFsm), engine::Saved("eventName", &T::eventName),
                          engine::Saved("time", &T::time)};
    }
    FsmEventCountdownTrigger() = default;
    // A copy takes the designer values; it has not started.
    FsmEventCountdownTrigger(const FsmEventCountdownTrigger& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void StartCountdown();
    bool Executed() const { return executed; }

private:
    engine::Routine Countdown();
    bool executed = false;
};

}  // namespace ardeno::statemachine
