// SetGlobalVariable and GetGlobalVariable.
#include "statemachine/global_variable_actions.h"

#include "platform/engine/core/log.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

bool StoreNotSet(const fsm::Parameter& store) { return !store.UsesVariable() || store.IsNone(); }

void SetGlobalVariable::Work() {
    GlobalVariableManager* m = Manager();
    if (!m) return;
    engine::LogInfo("Do Set Var :: To Value : " + toValue.ToText());
    engine::LogInfo("To Value Int Value : " + std::to_string(toValue.IntLiteral()));
    m->setGlobalVariable(variableName.Value(), toValue);
}

void SetGlobalVariable::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetGlobalVariable>("SetGlobalVariable")
        .Param("variableName", &SetGlobalVariable::variableName)
        .Param("toValue", &SetGlobalVariable::toValue)
        .Param<fsm::BoolParam>("everyFrame", &SetGlobalVariable::everyFrame);
}

void GetGlobalVariable::Work() {
    if (StoreNotSet(storeValue)) {
        engine::LogError("Store Variable Not Set");
        return;
    }
    GlobalVariableManager* m = Manager();
    if (!m) return;
    const std::string name = variableName.Value();
    fsm::Variable* found = m->getGlobalVariableByName(name);
    if (!found) {
        engine::LogError("FSM Global Variable not found: " + name);
        return;
    }
    const bool sameType = found->Type() == storeValue.Type() &&
                          (found->Type() != fsm::VariableType::Array || found->ElementType() == storeValue.ElementType());
    if (!sameType) {
        engine::LogError("Value Type Not Match : " + name + " / " + found->Name());
        return;
    }
    if (found->Type() == fsm::VariableType::Object && storeValue.GetObjectType() != found->GetObjectType()) {
        engine::LogError("Var Object Type Not Match : " + name + " / " + found->Name());
        return;
    }
    // A binding to a variable its machine lacks has nowhere to write (the machine
    // reported it when it initialised).
    if (fsm::Variable* target = storeValue.BoundVariable()) target->CopyValueFrom(*found);
}

void GetGlobalVariable::Register(fsm::ActionRegistry& registry) {
    registry.Register<GetGlobalVariable>("GetGlobalVariable")
        .Param("variableName", &GetGlobalVariable::variableName)
        .Param("storeValue", &GetGlobalVariable::storeValue)
        .Param<fsm::BoolParam>("everyFrame", &GetGlobalVariable::everyFrame);
}

}  // namespace ardeno::statemachine
