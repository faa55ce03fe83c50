// Lets an animation clip drive a state machine: the clip's animation events call
// SendFSMEvent with an event name, which is forwarded to targetFSM.
#pragma once

#include <string>
#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::statemachine {

class AnimationSendFSMEvent : public engine::Component {
public:
    // Set in the scene, or the object's first state machine before the first frame
    // (kept for the component's whole life).
    engine::Ref<fsm::StateMachine> targetFSM;

    static constexpr auto SavedFields() {
        return std::tuple{engine::Saved("targetFSM", &AnimationSendFSMEvent::targetFSM)};
    }
    AnimationSendFSMEvent() = default;
    AnimationSendFSMEvent(const AnimationSendFSMEvent& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Start() override;
    // Sends eventName to targetFSM; without one, one error line
    // "No state machine detected on " + the object's name, and nothing is sent.
    void SendFSMEvent(std::string eventName);
};

}  // namespace ardeno::statemachine
