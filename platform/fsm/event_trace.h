// A record of the events sent to state machines, for whoever watches a run (the
// runner's summary and a visit script's expectations). Present only when asked for:
// world.GetSystem<fsm::EventTrace>() before the events; machines then report every
// SendEvent to it (a state's own FINISHED is not sent, so it is not listed).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"

namespace engine {
class World;
}

namespace fsm {

class StateMachine;

struct SentEvent {
    long long frame = 0;
    float time = 0;
    std::string objectPath;  // the machine's object, "Root/Child"
    std::string machine;     // its fsmName
    std::string event;
};

class EventTrace : public engine::EngineSystem {
public:
    explicit EventTrace(engine::World& world) : world_(world) {}
    void Sent(const StateMachine& machine, const std::string& event);
    const std::vector<SentEvent>& Events() const { return events_; }
    // Called for each event as it is sent.
    std::function<void(const SentEvent&)> onSent;

private:
    engine::World& world_;
    std::vector<SentEvent> events_;
};

// "Root/Child" of an object (its name alone at the root).
std::string ObjectPath(const engine::GameObject& go);

}  // namespace fsm
