// Setting and reading a global variable of any type by name.
#pragma once

#include "platform/fsm/parameter.h"
#include "statemachine/global_variable_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// Logs "Do Set Var :: To Value : " + the value's text and "To Value Int Value : " +
// its int literal (information level), then sets the global through the manager.
class SetGlobalVariable : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::AnyParam toValue;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

// Copies a global's value into the variable storeValue is bound to, when the two
// have the same type (and, for objects, the very same object type).
class GetGlobalVariable : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::AnyParam storeValue;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

// Whether a store parameter names no variable to write into: set to use a variable
// without a name, or not set to a variable at all (a literal cannot receive).
bool StoreNotSet(const fsm::Parameter& store);

}  // namespace ardeno::statemachine
