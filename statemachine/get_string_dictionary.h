// A text looked up by key in two parallel arrays: key i maps to data i.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// The first key whose text equals keyName exactly (ordinal, case-sensitive) sets
// storeString to the data element at its index and sends foundKeyEvent (when set)
// to the own state machine; no match sends notFoundKeyEvent (when set). A match
// beyond the end of dataStringArray is an action error: nothing is set or sent.
class GetStringDictionary : public fsm::StateAction {
public:
    fsm::StringParam keyName;
    fsm::ArrayParam keyStringArray{fsm::VariableType::String};
    fsm::ArrayParam dataStringArray{fsm::VariableType::String};
    fsm::StringParam storeString;
    fsm::EventParam notFoundKeyEvent;
    fsm::EventParam foundKeyEvent;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);

private:
    void Lookup();
};

}  // namespace ardeno::statemachine
