// FloatMax, FloatMin and IntMin.
#include "platform/fsm/action_builder.h"
#include "statemachine/min_max_actions.h"

#include <algorithm>


namespace ardeno::statemachine {

void FloatMax::Work() { storeFloat.SetValue(std::max(floatA.Value(), floatB.Value())); }
void FloatMax::Register(fsm::ActionRegistry& registry) {
    registry.Register<FloatMax>("FloatMax")
        .Param("floatA", &FloatMax::floatA)
        .Param("floatB", &FloatMax::floatB)
        .Param("storeFloat", &FloatMax::storeFloat)
        .Param<bool>("everyFrame", &FloatMax::everyFrame);
}

void FloatMin::Work() { storeFloat.SetValue(std::min(floatA.Value(), floatB.Value())); }
void FloatMin::Register(fsm::ActionRegistry& registry) {
    registry.Register<FloatMin>("FloatMin")
        .Param("floatA", &FloatMin::floatA)
        .Param("floatB", &FloatMin::floatB)
        .Param("storeFloat", &FloatMin::storeFloat)
        .Param<bool>("everyFrame", &FloatMin::everyFrame);
}

void IntMin::Work() { storeInt.SetValue(std::min(intA.Value(), intB.Value())); }
void IntMin::Register(fsm::ActionRegistry& registry) {
    registry.Register<IntMin>("IntMin")
        .Param("intA", &IntMin::intA)
        .Param("intB", &IntMin::intB)
        .Param("storeInt", &IntMin::storeInt)
        .Param<bool>("everyFrame", &IntMin::everyFrame);
}

}  // namespace ardeno::statemachine
