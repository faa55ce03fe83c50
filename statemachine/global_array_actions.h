// Global arrays: replacing one, setting one element, and copying one out.
#pragma once

#include "platform/fsm/parameter.h"
#include "statemachine/global_variable_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

class SetGlobalArray : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::ArrayParam toArray;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

class SetGlobalArrayValue : public GlobalVariableAction {
public:
    fsm::StringParam arrayName;
    fsm::IntParam setIndex;
    fsm::AnyParam setValue;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

// Copies a global array into the array variable storeArray is bound to. Every
// failure is an action error report, not an engine log line (the manager's own
// not-found line excepted).
class GetGlobalArray : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::ArrayParam storeArray;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

}  // namespace ardeno::statemachine
