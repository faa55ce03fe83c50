// Reading state machines from their JSON descriptions: the values of each kind of
// action member, and whole machines (variables, states with their actions,
// transitions, the start state).
//
// JSON of each kind of member:
//   typed parameter   a literal in its type's JSON form (see DataFromJson),
//                     {"variable": name} (an empty name makes it "none"), or null (cleared)
//   ObjectParam       as above, or {"objectType": "engine::Texture", "value": literal}
//   ArrayParam        [elements] of its declared element type, or
//                     {"elementType": "string", "objectType": ..., "value": [elements]}
//   AnyParam          {"type": "int", "objectType": ..., "value": literal} or
//                     {"type": "int", "variable": name}; null clears it
//   OwnerDefault      "owner" or null for the owner, else a GameObjectParam value
//   EventParam        the event name, or null
//   std::vector<P>    an array of P values
//   anything else     engine::FieldReader<M>
#pragma once

#include <string>

#include "platform/engine/reflect/type_registry.h"
#include "platform/fsm/parameter.h"

namespace fsm {

class ActionRegistry;
class StateMachine;

// What a parameter reader needs: the engine's field context and, for object-type
// names, the registry.
struct ParamContext {
    const engine::FieldContext& field;
    const ActionRegistry& registry;
};

// Reads one parameter of any kind from JSON (see the table above). Throws
// engine::FieldError.
void ReadParameter(Parameter& p, const engine::Json& v, const ParamContext& ctx);
void ReadOwnerDefault(OwnerDefault& p, const engine::Json& v, const ParamContext& ctx);
void ReadEvent(EventParam& p, const engine::Json& v);

// Fills into, a fresh machine, from a description (the form is on
// StateMachine::Load): its name when given (else into keeps its own), start state,
// variables and states, actions created through registry. Throws engine::FieldError
// naming the first fault, also for a transition or start state naming no state.
void ReadDescription(StateMachine& into, const engine::Json& description, const ActionRegistry& registry,
                     const engine::FieldContext& ctx);

}  // namespace fsm
