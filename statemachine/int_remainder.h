// A counter that steps by `add` and wraps below maxValueRemainder.
#pragma once

#include "platform/fsm/parameter.h"
#include "statemachine/every_frame_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// intVariable = (intVariable + add) remainder maxValueRemainder, the remainder
// taking the sign of the sum (-7 remainder 5 is -2). The sum is taken without
// overflow. A maxValueRemainder below 1 is refused with the action error
// "Remainder Value should be greater than 0 !" each time, the variable unchanged.
class IntRemainder : public EveryFrameAction {
public:
    fsm::IntParam intVariable, add, maxValueRemainder;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

}  // namespace ardeno::statemachine
