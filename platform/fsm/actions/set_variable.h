// SetVariable: copies a value (literal or from another variable) into a variable of
// its state machine on entering its state, and each frame with everyFrame.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {

class ActionRegistry;

class SetVariable : public StateAction {
public:
    AnyParam variable;  // bound to the variable that receives the value
    AnyParam value;     // of the same variable type (arrays: the same element type)
    BoolParam everyFrame;

    void OnEnter() override;
    void OnUpdate() override;
    static void Register(ActionRegistry& registry);

private:
    void Apply();
};

}  // namespace fsm
