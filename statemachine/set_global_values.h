// The typed setters of global variables: each forwards its variable name and value
// to the matching operation of the published GlobalVariableManager.
#pragma once

#include "platform/fsm/parameter.h"
#include "statemachine/global_variable_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

class SetGlobalIntValue : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::IntParam toIntValue;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

class SetGlobalFloatValue : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::FloatParam toFloatValue;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

class SetGlobalBoolValue : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::BoolParam toFsmBool;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

class SetGlobalStringValue : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::StringParam toStringValue;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

class SetGlobalObjectValue : public GlobalVariableAction {
public:
    fsm::StringParam variableName;
    fsm::ObjectParam toObjectValue;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

}  // namespace ardeno::statemachine
