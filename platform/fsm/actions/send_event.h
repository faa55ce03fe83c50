// SendEvent: sends a named event to its own state machine or to a scene object (whose
// first state machine gets it), once on entering its state, then finishes.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {

class ActionRegistry;

class SendEvent : public StateAction {
public:
    BoolParam toSelf;            // true: this action's own state machine
    GameObjectParam gameObject;  // the receiver when toSelf is false
    StringParam eventName;

    void Reset() override;
    void OnEnter() override;
    static void Register(ActionRegistry& registry);
};

}  // namespace fsm
