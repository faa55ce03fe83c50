// AnimationSendFSMEvent.
#include "statemachine/animation_send_fsm_event.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"

namespace ardeno::statemachine {

void AnimationSendFSMEvent::Start() {
    if (!targetFSM) targetFSM = fsm::FirstStateMachine(GetGameObject());
}

void AnimationSendFSMEvent::SendFSMEvent(std::string eventName) {
    if (fsm::StateMachine* m = targetFSM.Get()) {
        m->SendEvent(eventName);
        return;
    }
    engine::LogError("No state machine detected on " + (GetGameObject() ? GetGameObject()->Name() : std::string()));
}

}  // namespace ardeno::statemachine
