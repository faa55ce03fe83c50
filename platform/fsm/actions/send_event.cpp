// SendEvent.
#include "platform/fsm/actions/send_event.h"

#include "platform/engine/core/game_object.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/state_machine.h"

namespace fsm {

// A new action sends to its own state machine.
void SendEvent::Reset() {
    toSelf = true;
}

void SendEvent::OnEnter() {
    const std::string name = eventName.Value();
    if (name.empty()) {
        ReportWarning("no event name");
    } else if (toSelf.Value()) {
        Fsm()->SendEvent(name);
    } else if (engine::GameObject* go = gameObject.Value()) {
        // An object without a state machine receives nothing, as everywhere.
        SendEventToObject(go, name);
    } else {
        ReportWarning("no object to send '" + name + "' to");
    }
    Finish();
}

void SendEvent::Register(ActionRegistry& registry) {
    registry.Register<SendEvent>("SendEvent")
        .Param("toSelf", &SendEvent::toSelf)
        .Param("gameObject", &SendEvent::gameObject)
        .Param("eventName", &SendEvent::eventName);
}

}  // namespace fsm
