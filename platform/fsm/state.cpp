// States: actions and transitions.
#include "platform/fsm/state.h"

#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/action_registry.h"
#include "platform/fsm/state_machine.h"

namespace fsm {

State::State(StateMachine& fsm, std::string name) : fsm_(fsm), name_(std::move(name)) {}

State::State(StateMachine& fsm, const State& other)
    : fsm_(fsm), name_(other.name_), transitions_(other.transitions_) {
    for (const auto& slot : other.actions_) {
        std::unique_ptr<StateAction> copy = slot.clone ? slot.clone(*slot.action) : nullptr;
        if (!copy) {
            engine::LogError(fsm.fsmName + " : " + name_ + " : " + slot.action->TypeName() +
                             " : cannot be copied; the copy of the state machine lacks it");
            continue;
        }
        copy->fsm_ = &fsm_;
        copy->state_ = this;
        actions_.push_back({std::move(copy), slot.clone});
    }
}

void State::ResetNewAction(StateAction& action) {
    if (engine::World* world = fsm_.GetWorld())
        world->GetSystem<ActionRegistry>().Reset(action);
    else
        action.Reset();
}

StateAction* State::AddActionInstance(std::unique_ptr<StateAction> action, CloneFn clone) {
    if (!action) return nullptr;
    StateAction* raw = action.get();
    raw->fsm_ = &fsm_;
    raw->state_ = this;
    actions_.push_back({std::move(action), clone});
    if (fsm_.Initialised()) fsm_.InitAction(*raw);
    return raw;
}

std::vector<StateAction*> State::Actions() const {
    std::vector<StateAction*> out;
    out.reserve(actions_.size());
    for (const auto& slot : actions_) out.push_back(slot.action.get());
    return out;
}

void State::AddTransition(const std::string& eventName, const std::string& toState) {
    for (auto& [event, target] : transitions_)
        if (event == eventName) {
            target = toState;
            return;
        }
    transitions_.emplace_back(eventName, toState);
}

const std::string* State::TransitionFor(const std::string& eventName) const {
    for (const auto& [event, target] : transitions_)
        if (event == eventName) return &target;
    return nullptr;
}

bool State::AllFinished() const {
    for (const auto& slot : actions_)
        if (!slot.action->Finished()) return false;
    return true;
}

}  // namespace fsm
