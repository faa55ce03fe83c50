// Events to scene objects, with the missing receiver logged.
#include "game/event_delivery.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::game {

bool SendEventOrLog(const engine::GameObject* go, const std::string& eventName, const std::string& sender) {
    if (!engine::IsAlive(go)) {
        engine::LogError(sender + ": no object to send \"" + eventName + "\" to");
        return false;
    }
    fsm::StateMachine* machine = fsm::FirstStateMachine(go);
    if (!machine) {
        engine::LogError(sender + ": " + go->Name() + " has no state machine to receive \"" + eventName + "\"");
        return false;
    }
    machine->SendEvent(eventName);
    return true;
}

}  // namespace ardeno::game
