// Hands a scene object chosen in the scene to a scene-object variable of a state
// machine, once, before its first frame.
#pragma once

#include <string>
#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::statemachine {

// Before the first frame: targetFSM, when empty, becomes the object's first state
// machine; an empty objectToAssign stops there without a word; otherwise the
// scene-object variable named variableName (exactly) takes objectToAssign. With no
// state machine, or no scene-object variable of that name, one warning line and
// nothing is assigned.
class AssignFSMGameObject : public engine::Component {
public:
    engine::Ref<fsm::StateMachine> targetFSM;
    std::string variableName;
    engine::Ref<engine::GameObject> objectToAssign;

    static constexpr auto SavedFields() {
        using A = AssignFSMGameObject;
        return std::tuple{engine::Saved("targetFSM", &A::targetFSM), engine::Saved("variableName", &A::variableName),
                          engine::Saved("objectToAssign", &A::objectToAssign)};
    }
    AssignFSMGameObject() = default;
    AssignFSMGameObject(const AssignFSMGameObject& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Start() override;
};

}  // namespace ardeno::statemachine
