// Registers the state-machine layer: the component type "StateMachine" (fields
// "description", "fsmName", "startState") in the world's type registry, and the
// layer's own actions (Wait, SendEvent, ActivateGameObject, SetVariable,
// CallOperation, SetProperty) with the engine object types descriptions name, in the world's
// action registry, so scene files can build state machines.
#pragma once

namespace engine {
class TypeRegistry;
class World;
}  // namespace engine

namespace fsm {

class ActionRegistry;

// Safe to call more than once.
void RegisterTypes(engine::World& world);

// The parts, which the action registry also runs when a world first asks for it.
void RegisterActions(ActionRegistry& registry);
void RegisterStateMachineType(engine::TypeRegistry& types);

}  // namespace fsm
