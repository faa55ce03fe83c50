// Arrays: appending one array to another, and listing an object's children.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// array += addedArray, in order; addedArray is unchanged (also when both are the
// same variable). Arrays of different element types are refused with an action
// error, array unchanged.
class ArrayPush : public fsm::StateAction {
public:
    fsm::ArrayParam array;
    fsm::ArrayParam addedArray;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

// storeArray = the scene objects of the direct children of objsNode, in child
// order. A storeArray whose elements are not scene objects is refused with an
// action error.
class GetChildrenObjects : public fsm::StateAction {
public:
    fsm::ArrayParam storeArray;
    fsm::OwnerDefault objsNode;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

}  // namespace ardeno::statemachine
