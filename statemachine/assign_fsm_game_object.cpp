// AssignFSMGameObject.
#include "statemachine/assign_fsm_game_object.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"

namespace ardeno::statemachine {

void AssignFSMGameObject::Start() {
    if (!targetFSM) targetFSM = fsm::FirstStateMachine(GetGameObject());
    engine::GameObject* value = objectToAssign.Get();
    if (!value) return;
    fsm::StateMachine* m = targetFSM.Get();
    const std::string self = GetGameObject() ? GetGameObject()->Name() : std::string();
    if (!m) {
        engine::LogWarning("AssignFSMGameObject on " + self + ": no state machine to assign " + value->Name() + " to");
        return;
    }
    fsm::Variable* v = m->FindVariable(variableName, fsm::VariableType::GameObject);
    if (!v) {
        engine::LogWarning("AssignFSMGameObject on " + self + ": " + m->fsmName + " has no scene-object variable '" +
                           variableName + "'");
        return;
    }
    v->Set(fsm::ObjectRef(value));
}

}  // namespace ardeno::statemachine
