// IntRemainder.
#include "platform/fsm/action_builder.h"
#include "statemachine/int_remainder.h"

#include <cstdint>


namespace ardeno::statemachine {

void IntRemainder::Work() {
    const int max = maxValueRemainder.Value();
    if (max < 1) {
        ReportError("Remainder Value should be greater than 0 !");
        return;
    }
    // In 64 bits the sum cannot overflow, and its remainder fits an int again.
    const std::int64_t sum = static_cast<std::int64_t>(intVariable.Value()) + add.Value();
    intVariable.SetValue(static_cast<int>(sum % max));
}

void IntRemainder::Register(fsm::ActionRegistry& registry) {
    registry.Register<IntRemainder>("IntRemainder")
        .Param("intVariable", &IntRemainder::intVariable)
        .Param("add", &IntRemainder::add)
        .Param("maxValueRemainder", &IntRemainder::maxValueRemainder)
        .Param<bool>("everyFrame", &IntRemainder::everyFrame);
}

}  // namespace ardeno::statemachine
