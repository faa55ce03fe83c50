// The shape every global-variable action shares: do the work on entering the state,
// finish at once unless everyFrame, and repeat the work each frame otherwise.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"
#include "statemachine/global_variable_manager.h"

namespace ardeno::statemachine {

class GlobalVariableAction : public fsm::StateAction {
public:
    fsm::BoolParam everyFrame;

    void OnEnter() override;
    void OnUpdate() override { Work(); }

protected:
    virtual void Work() = 0;
    // The published manager with a live store. Null after "FSM Global Variable
    // Manager not found" (in the engine log, or as an action error with asReport)
    // or after one action error saying that the store is gone.
    GlobalVariableManager* Manager(bool asReport = false) const;
};

}  // namespace ardeno::statemachine
