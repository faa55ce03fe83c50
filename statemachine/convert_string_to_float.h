// A text parsed as a decimal number into a float variable.
#pragma once

#include "platform/fsm/parameter.h"
#include "statemachine/every_frame_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// Accepts what a person types as a number: optional spaces around it, an optional
// sign, digits with a point as the decimal separator, an optional exponent. Any
// other text leaves floatVariable as it is and writes one action error report per
// run.
class ConvertStringToFloat : public EveryFrameAction {
public:
    fsm::StringParam stringVariable;
    fsm::FloatParam floatVariable;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

}  // namespace ardeno::statemachine
