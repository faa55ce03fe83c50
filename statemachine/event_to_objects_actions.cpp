// SendEventByNameAsync and SendEventByNameToChildren.
#include "statemachine/event_to_objects_actions.h"

#include "platform/engine/core/game_object.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/state_machine.h"
#include "statemachine/fsm_event_countdown_trigger.h"

namespace ardeno::statemachine {

void SendEventByNameAsync::OnEnter() {
    if (engine::GameObject* go = gameObject.Resolve(*this)) {
        auto* trigger = go->AddComponentWith<FsmEventCountdownTrigger>([&](FsmEventCountdownTrigger& t) {
            t.targetFsm = fsm::FirstStateMachine(go);
            t.eventName = eventName.Value();
            t.time = delayedTime.Value();
        });
        trigger->StartCountdown();
    } else {
        ReportWarning("no object to send '" + eventName.Value() + "' to");
    }
    Finish();
}

void SendEventByNameAsync::Register(fsm::ActionRegistry& registry) {
    registry.Register<SendEventByNameAsync>("SendEventByNameAsync")
        .Param("gameObject", &SendEventByNameAsync::gameObject)
        .Param("eventName", &SendEventByNameAsync::eventName)
        .Param("delayedTime", &SendEventByNameAsync::delayedTime);
}

void SendEventByNameToChildren::OnEnter() {
    engine::GameObject* go = gameObject.Resolve(*this);
    const std::string name = eventName.Value();
    // Receivers may add or remove children: the count is read again each step.
    for (int i = 0; go && go->IsAlive() && i < go->GetTransform().ChildCount(); ++i) {
        engine::GameObject* child = go->GetTransform().GetChild(i)->GetGameObject();
        if (includeSubFSMs.Value()) {
            for (fsm::StateMachine* m : child->GetComponentsInChildren<fsm::StateMachine>()) m->SendEvent(name);
        } else {
            fsm::SendEventToObject(child, name);
        }
    }
    Finish();
}

void SendEventByNameToChildren::Register(fsm::ActionRegistry& registry) {
    registry.Register<SendEventByNameToChildren>("SendEventByNameToChildren")
        .Param("gameObject", &SendEventByNameToChildren::gameObject)
        .Param("eventName", &SendEventByNameToChildren::eventName)
        .Param("includeSubFSMs", &SendEventByNameToChildren::includeSubFSMs);
}

}  // namespace ardeno::statemachine
