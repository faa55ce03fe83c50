// CallOperation: calls a public operation of a component, by the names the type
// registry knows, with literal or variable arguments, on entering its state; the
// result can go into a variable. Then it finishes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/reflect/type_registry.h"

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {

class ActionRegistry;

// The first live component of exactly the registered type typeName on go (a
// subclass is not that type, as scene files name exact types); null with what is
// missing in *error.
engine::Component* FindRegisteredComponent(engine::GameObject& go, const std::string& typeName, std::string* error);

// Object values cross into the JSON the type registry reads as tokens that name the
// very object (two objects of the same name cannot be confused); the field context
// resolves them back, and any other path as World::Find does, inactive objects included.
class ObjectTokens {
public:
    // The token of an object, or of a component's object; an asset goes by its name.
    std::string Token(engine::Object& o);
    // Valid while this holder lives.
    engine::FieldContext Context(engine::World& world, engine::GameObject* self);

private:
    std::map<std::string, engine::GameObject*> tokens_;
};

class CallOperation : public StateAction {
public:
    OwnerDefault gameObject;
    StringParam behaviour;      // registered component type, matched exactly
    StringParam methodName;     // a registered operation of that type
    std::vector<AnyParam> parameters;
    AnyParam storeResult;       // bound to a variable, or left none / cleared

    void OnEnter() override;
    static void Register(ActionRegistry& registry);

private:
    void Call();
};

}  // namespace fsm
