// The record of events sent to state machines.
#include "platform/fsm/event_trace.h"

#include "platform/engine/core/world.h"
#include "platform/fsm/state_machine.h"

namespace fsm {

std::string ObjectPath(const engine::GameObject& go) {
    std::string path = go.Name();
    for (const engine::Transform* p = go.GetTransform().Parent(); p; p = p->Parent())
        path = p->GetGameObject()->Name() + "/" + path;
    return path;
}

void EventTrace::Sent(const StateMachine& machine, const std::string& event) {
    SentEvent e;
    e.frame = world_.GetTime().frameCount;
    e.time = world_.GetTime().time;
    if (const engine::GameObject* go = machine.GetGameObject()) e.objectPath = ObjectPath(*go);
    e.machine = machine.fsmName;
    e.event = event;
    events_.push_back(e);
    if (onSent) onSent(events_.back());
}

}  // namespace fsm
