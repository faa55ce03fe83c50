// CallOperation: calls a public operation of a component, by the names the type
// registry knows, with literal or variable arguments, on entering its state; the
// result can go into a variable. Then it finishes.
#pragma once

#include <string>
#include <vector>

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {

class ActionRegistry;

// The first live component of exactly the registered type typeName on go (a
// subclass is not that type, as scene files name exact types); null with what is
// missing in *error.
engine::Component* FindRegisteredComponent(engine::GameObject& go, const std::string& typeName, std::string* error);

class CallOperation : public StateAction {
public:
    OwnerDefault gameObject;
    StringParam behaviour;      // registered component type, matched exactly
    StringParam methodName;     // a registered operation of that type
    std::vector<AnyParam> parameters;
    AnyParam storeResult;       // bound to a variable, or left none / cleared

    void Reset() override;
    void OnEnter() override;
    static void Register(ActionRegistry& registry);

private:
    void Call();
};

}  // namespace fsm
