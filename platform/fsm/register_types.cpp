// The state-machine layer's registrations: its component type, its own actions and
// the object types its descriptions know from the start.
#include "platform/fsm/register_types.h"

#include <functional>

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/texture.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/ui/text_mesh.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/actions/activate_game_object.h"
#include "platform/fsm/actions/call_operation.h"
#include "platform/fsm/actions/set_property.h"
#include "platform/fsm/actions/send_event.h"
#include "platform/fsm/actions/set_variable.h"
#include "platform/fsm/actions/wait.h"
#include "platform/fsm/state_machine.h"

namespace fsm {

// The registry registers the rest as it is made.
void RegisterTypes(engine::World& world) { world.GetSystem<ActionRegistry>(); }

void RegisterActions(ActionRegistry& registry) {
    registry.AddObjectType<engine::Object>();
    registry.AddObjectType<engine::GameObject>();
    registry.AddObjectType<engine::Component>();
    registry.AddObjectType<engine::Transform>();
    registry.AddObjectType<engine::Camera>();
    registry.AddObjectType<engine::Texture>();
    registry.AddObjectType<engine::TextMesh>();
    Wait::Register(registry);
    SendEvent::Register(registry);
    ActivateGameObject::Register(registry);
    SetVariable::Register(registry);
    CallOperation::Register(registry);
    SetProperty::Register(registry);
}

void RegisterStateMachineType(engine::TypeRegistry& types) {
    types.Register<StateMachine>("StateMachine")
        .Field("fsmName", &StateMachine::fsmName)
        .Field("startState", &StateMachine::startState)
        .Field("description", std::function<void(StateMachine&, const engine::Json&, const engine::FieldContext&)>(
                                  [](StateMachine& m, const engine::Json& v, const engine::FieldContext& ctx) {
                                      m.Load(v, ctx);
                                  }))
        // Buttons and other bound calls send events the way actions do.
        .Operation("SendEvent", &StateMachine::SendEvent);
}

}  // namespace fsm
