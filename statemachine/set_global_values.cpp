// The typed setters of global variables.
#include "platform/fsm/action_builder.h"
#include "statemachine/set_global_values.h"


namespace ardeno::statemachine {

namespace {
// Registers the three parameters every typed setter has, in their order.
template <class A, class V>
void RegisterSetter(fsm::ActionRegistry& registry, const char* name, const char* valueName, V A::*value) {
    registry.Register<A>(name)
        .Param("variableName", &A::variableName)
        .Param(valueName, value)
        .template Param<fsm::BoolParam>("everyFrame", &A::everyFrame);
}
}  // namespace

void SetGlobalIntValue::Work() {
    if (GlobalVariableManager* m = Manager()) m->setGlobalInt(variableName.Value(), toIntValue);
}
void SetGlobalIntValue::Register(fsm::ActionRegistry& registry) {
    RegisterSetter(registry, "SetGlobalIntValue", "toIntValue", &SetGlobalIntValue::toIntValue);
}

void SetGlobalFloatValue::Work() {
    if (GlobalVariableManager* m = Manager()) m->setGlobalFloat(variableName.Value(), toFloatValue);
}
void SetGlobalFloatValue::Register(fsm::ActionRegistry& registry) {
    RegisterSetter(registry, "SetGlobalFloatValue", "toFloatValue", &SetGlobalFloatValue::toFloatValue);
}

void SetGlobalBoolValue::Work() {
    if (GlobalVariableManager* m = Manager()) m->setGlobalBool(variableName.Value(), toFsmBool);
}
void SetGlobalBoolValue::Register(fsm::ActionRegistry& registry) {
    RegisterSetter(registry, "SetGlobalBoolValue", "toFsmBool", &SetGlobalBoolValue::toFsmBool);
}

void SetGlobalStringValue::Work() {
    if (GlobalVariableManager* m = Manager()) m->setGlobalString(variableName.Value(), toStringValue);
}
void SetGlobalStringValue::Register(fsm::ActionRegistry& registry) {
    RegisterSetter(registry, "SetGlobalStringValue", "toStringValue", &SetGlobalStringValue::toStringValue);
}

void SetGlobalObjectValue::Work() {
    if (GlobalVariableManager* m = Manager()) m->setGlobalObject(variableName.Value(), toObjectValue);
}
void SetGlobalObjectValue::Register(fsm::ActionRegistry& registry) {
    RegisterSetter(registry, "SetGlobalObjectValue", "toObjectValue", &SetGlobalObjectValue::toObjectValue);
}

}  // namespace ardeno::statemachine
