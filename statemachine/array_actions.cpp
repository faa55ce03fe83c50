// ArrayPush and GetChildrenObjects.
#include "statemachine/array_actions.h"

#include "platform/engine/core/game_object.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

using fsm::VariableType;

void ArrayPush::OnEnter() {
    fsm::Variable* target = array.MutableArray();
    const fsm::Variable& added = addedArray.Array();
    if (!target) {
        ReportError("no array to push into");
    } else if (target->ElementType() != added.ElementType()) {
        ReportError(std::string("cannot push ") + VariableTypeName(added.ElementType()) + " elements into an array of " +
                    VariableTypeName(target->ElementType()));
    } else {
        // A copy first: the two may be one variable.
        const std::vector<fsm::Data> items = added.Items();
        const int a = target->Length();
        target->Resize(a + static_cast<int>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) target->SetAt(a + static_cast<int>(i), items[i]);
    }
    Finish();
}

void ArrayPush::Register(fsm::ActionRegistry& registry) {
    registry.Register<ArrayPush>("ArrayPush")
        .Param("array", &ArrayPush::array)
        .Param("addedArray", &ArrayPush::addedArray);
}

void GetChildrenObjects::OnEnter() {
    engine::GameObject* node = objsNode.Resolve(*this);
    fsm::Variable* store = storeArray.MutableArray();
    if (!node) {
        ReportWarning("no object to list the children of");
    } else if (!store || store->ElementType() != VariableType::GameObject) {
        ReportError("storeArray must be an array of scene objects");
    } else {
        const std::vector<engine::GameObject*> children = node->ChildObjects();
        store->Resize(static_cast<int>(children.size()));
        for (size_t i = 0; i < children.size(); ++i) store->SetAt(static_cast<int>(i), fsm::ObjectRef(children[i]));
    }
    Finish();
}

void GetChildrenObjects::Register(fsm::ActionRegistry& registry) {
    registry.Register<GetChildrenObjects>("GetChildrenObjects")
        .Param("storeArray", &GetChildrenObjects::storeArray)
        .Param("objsNode", &GetChildrenObjects::objsNode);
}

}  // namespace ardeno::statemachine
