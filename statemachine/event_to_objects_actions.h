// Events to other objects: one sent later through a countdown trigger, and one
// sent to every child.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// Adds a FsmEventCountdownTrigger to the target (its first state machine, the
// event name, delayedTime) and starts it, then finishes: the event arrives
// delayedTime seconds later even if this state was left. Each entry adds one more
// trigger.
class SendEventByNameAsync : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::StringParam eventName;
    fsm::FloatParam delayedTime;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

// For each direct child of the target in child order: with includeSubFSMs every
// state machine on the child and its active descendants gets the event, else the
// child's first state machine does. The target's own machines get nothing.
class SendEventByNameToChildren : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::StringParam eventName;
    fsm::BoolParam includeSubFSMs;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

}  // namespace ardeno::statemachine
