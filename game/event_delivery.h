// Sending a named event to a scene object's first state machine, for the game
// components whose events a scene must receive.
#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace ardeno::game {

// Sends eventName to the first state-machine component of go. A missing object or
// an object without a state machine is one error line naming sender, the object
// and the event; false then.
bool SendEventOrLog(const engine::GameObject* go, const std::string& eventName, const std::string& sender);

}  // namespace ardeno::game
