// SetGlobalArray, SetGlobalArrayValue and GetGlobalArray.
#include "statemachine/global_array_actions.h"

#include "platform/fsm/action_builder.h"
#include "statemachine/global_variable_actions.h"

namespace ardeno::statemachine {

void SetGlobalArray::Work() {
    if (GlobalVariableManager* m = Manager()) m->setGlobalArray(variableName.Value(), toArray);
}

void SetGlobalArray::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetGlobalArray>("SetGlobalArray")
        .Param("variableName", &SetGlobalArray::variableName)
        .Param("toArray", &SetGlobalArray::toArray)
        .Param<fsm::BoolParam>("everyFrame", &SetGlobalArray::everyFrame);
}

void SetGlobalArrayValue::Work() {
    if (GlobalVariableManager* m = Manager()) m->setGlobalArrayValue(arrayName.Value(), setIndex.Value(), setValue);
}

void SetGlobalArrayValue::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetGlobalArrayValue>("SetGlobalArrayValue")
        .Param("arrayName", &SetGlobalArrayValue::arrayName)
        .Param("setIndex", &SetGlobalArrayValue::setIndex)
        .Param("setValue", &SetGlobalArrayValue::setValue)
        .Param<fsm::BoolParam>("everyFrame", &SetGlobalArrayValue::everyFrame);
}

void GetGlobalArray::Work() {
    if (StoreNotSet(storeArray)) {
        ReportError("Store Variable Not Set");
        return;
    }
    GlobalVariableManager* m = Manager(true);
    if (!m) return;
    const std::string name = variableName.Value();
    fsm::Variable* found = m->getGlobalArrayByName(name);
    if (!found) {
        ReportError("FSM Global Variable not found: " + name);
        return;
    }
    if (storeArray.ElementType() != found->ElementType()) {
        ReportError("Array Element Type Not Match : " + name + " / " + found->Name());
        return;
    }
    if (fsm::Variable* target = storeArray.BoundVariable()) target->CopyArrayFrom(*found);
}

void GetGlobalArray::Register(fsm::ActionRegistry& registry) {
    registry.Register<GetGlobalArray>("GetGlobalArray")
        .Param("variableName", &GetGlobalArray::variableName)
        .Param("storeArray", &GetGlobalArray::storeArray)
        .Param<fsm::BoolParam>("everyFrame", &GetGlobalArray::everyFrame);
}

}  // namespace ardeno::statemachine
