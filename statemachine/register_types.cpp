// Type and action registrations of subsystem 4.
#include "statemachine/register_types.h"

#include "platform/engine/core/saved_fields.h"
#include "platform/engine/core/type_registry.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/action_registry.h"
#include "statemachine/animation_send_fsm_event.h"
#include "statemachine/assign_fsm_game_object.h"
#include "statemachine/fsm_event_countdown_trigger.h"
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

void RegisterEventBridges(engine::TypeRegistry& types) {
    engine::RegisterSavedFields(types.Register<AnimationSendFSMEvent>("AnimationSendFSMEvent"),
                                AnimationSendFSMEvent::SavedFields())
        .Operation("SendFSMEvent", &AnimationSendFSMEvent::SendFSMEvent);
    engine::RegisterSavedFields(types.Register<AssignFSMGameObject>("AssignFSMGameObject"),
                                AssignFSMGameObject::SavedFields());
    engine::RegisterSavedFields(types.Register<FsmEventCountdownTrigger>("FsmEventCountdownTrigger"),
                                FsmEventCountdownTrigger::SavedFields())
        .Operation("StartCountdown", &FsmEventCountdownTrigger::StartCountdown);
}

}  // namespace

void RegisterTypes(engine::World& world) {
    fsm::ActionRegistry& actions = world.GetSystem<fsm::ActionRegistry>();
    RegisterGlobalVariables(actions);
    RegisterEventBridges(world.Types());
}

}  // namespace ardeno::statemachine
