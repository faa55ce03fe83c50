// The shape of the small computing actions: do the work on entering the state and
// finish at once, or, with everyFrame, repeat it each frame and never finish.
#pragma once

#include "platform/fsm/state_action.h"

namespace ardeno::statemachine {

class EveryFrameAction : public fsm::StateAction {
public:
    bool everyFrame = false;

    void OnEnter() override {
        Work();
        if (!everyFrame) Finish();
    }
    void OnUpdate() override { Work(); }

protected:
    virtual void Work() = 0;
};

}  // namespace ardeno::statemachine
