// The fixture of the subsystem's tests: a world with the subsystem registered (so
// state machines bind the actions' parameters), state machines built in code, and
// the log lines written since the last Take().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/testing/world_fixture.h"
#include "platform/fsm/state_machine.h"
#include "statemachine/register_types.h"

namespace ardeno::statemachine::testing {

class ActionFixture : public engine::testing::WorldFixture {
protected:
    ActionFixture() { statemachine::RegisterTypes(*world); }

    // A state machine named name on go, built before its creation hooks run.
    fsm::StateMachine* Machine(engine::GameObject* go, const std::string& name,
                               const std::function<void(fsm::StateMachine&)>& build) {
        return go->AddComponentWith<fsm::StateMachine>([&](fsm::StateMachine& m) {
            m.fsmName = name;
            build(m);
        });
    }
    // A machine with one state "Run" holding one action of type A, set up by init.
    template <class A>
    A* OneAction(engine::GameObject* go, const std::function<void(A&)>& init = {},
                 const std::function<void(fsm::StateMachine&)>& vars = {}) {
        A* action = nullptr;
        Machine(go, "User", [&](fsm::StateMachine& m) {
            if (vars) vars(m);
            action = m.AddState("Run").AddAction<A>();
            if (init) init(*action);
            m.AddState("Done");
            m.FindState("Run")->AddTransition(fsm::kFinishedEvent, "Done");
        });
        return action;
    }

    // "level: text" of every line since the last call, then forgets them.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (const auto& l : log->lines) out.push_back(std::string(engine::LogLevelName(l.level)) + ": " + l.text);
        log->Clear();
        return out;
    }
};

}  // namespace ardeno::statemachine::testing
