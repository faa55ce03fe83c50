// Wait: finishes once some seconds of game time have passed in its state.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {

class ActionRegistry;

class Wait : public StateAction {
public:
    FloatParam time;          // seconds; 0 or less finishes on entering
    EventParam finishEvent;   // sent to the own state machine on finishing, when set

    void Reset() override;
    void OnEnter() override;
    void OnUpdate() override;
    static void Register(ActionRegistry& registry);

private:
    void Done();
    float elapsed_ = 0;
};

}  // namespace fsm
