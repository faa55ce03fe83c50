// SetProperty: sets a designer field of a component, by the names the type registry
// knows, to a literal or a variable's value on entering its state, then finishes.
// The field is set as a scene file would set it (a live component hears
// OnValidate), so a machine can switch what a component shows without an operation
// made for it: {"type": "SetProperty", "params": {"gameObject": "Player",
// "behaviour": "PluginZyd", "property": "_debugInfo", "value": {"type": "bool", "value": true}}}.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {

class ActionRegistry;

class SetProperty : public StateAction {
public:
    OwnerDefault gameObject;
    StringParam behaviour;  // registered component type, matched exactly
    StringParam property;   // a registered field of that type
    AnyParam value;

    void OnEnter() override;
    static void Register(ActionRegistry& registry);
};

}  // namespace fsm
