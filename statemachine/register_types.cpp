// Type and action registrations of subsystem 4.
#include "statemachine/register_types.h"

#include "platform/engine/core/world.h"
#include "platform/fsm/action_registry.h"
#include "statemachine/global_array_actions.h"
#include "statemachine/global_variable_actions.h"
#include "statemachine/global_variable_manager.h"
#include "statemachine/set_global_values.h"

namespace ardeno::statemachine {

namespace {

void RegisterGlobalVariables(fsm::ActionRegistry& registry) {
    registry.Register<GlobalVariableManager>("GlobalVariableManager")
        .Param("targetFsmName", &GlobalVariableManager::targetFsmName);
    SetGlobalIntValue::Register(registry);
    SetGlobalFloatValue::Register(registry);
    SetGlobalBoolValue::Register(registry);
    SetGlobalStringValue::Register(registry);
    SetGlobalObjectValue::Register(registry);
    SetGlobalVariable::Register(registry);
    SetGlobalArray::Register(registry);
    SetGlobalArrayValue::Register(registry);
    GetGlobalVariable::Register(registry);
    GetGlobalArray::Register(registry);
}

}  // namespace

void RegisterTypes(engine::World& world) {
    fsm::ActionRegistry& actions = world.GetSystem<fsm::ActionRegistry>();
    RegisterGlobalVariables(actions);
}

}  // namespace ardeno::statemachine
