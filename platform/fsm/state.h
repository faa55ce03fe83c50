// States of a state machine: a name, actions in order and transitions on named events.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/fsm/state_action.h"

namespace fsm {

class StateMachine;

class State {
public:
    using CloneFn = std::unique_ptr<StateAction> (*)(const StateAction&);

    State(StateMachine& fsm, std::string name);
    // A copy for another state machine: actions are copied with their designer values.
    State(StateMachine& fsm, const State& other);
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const std::string& Name() const { return name_; }
    StateMachine& Fsm() const { return fsm_; }

    // Adds an action, reset to its defaults. On a state machine that is already
    // initialised the action is initialised at once (its parameters bound as they are
    // then), so set bindings before or use the registry or a description.
    template <class T>
    T* AddAction() {
        static_assert(std::is_base_of_v<StateAction, T>);
        auto action = std::make_unique<T>();
        ResetNewAction(*action);
        T* raw = action.get();
        AddActionInstance(std::move(action), &CloneAs<T>);
        return raw;
    }
    StateAction* AddActionInstance(std::unique_ptr<StateAction> action, CloneFn clone);
    std::vector<StateAction*> Actions() const;

    // A transition to the state named toState when eventName arrives in this state;
    // a later one for the same event replaces it.
    void AddTransition(const std::string& eventName, const std::string& toState);
    // The target state's name, or null when this state ignores the event.
    const std::string* TransitionFor(const std::string& eventName) const;
    const std::vector<std::pair<std::string, std::string>>& Transitions() const { return transitions_; }

    // Every action has finished (true for a state without actions).
    bool AllFinished() const;

    template <class T>
    static std::unique_ptr<StateAction> CloneAs(const StateAction& a) {
        if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_unique<T>(static_cast<const T&>(a));
        } else {
            return nullptr;
        }
    }

private:
    // The reset of the world's action registry (ActionRegistry::Reset), or the action's
    // own Reset where the state machine has no world.
    void ResetNewAction(StateAction& action);

    struct Slot {
        std::unique_ptr<StateAction> action;
        CloneFn clone;
    };
    StateMachine& fsm_;
    std::string name_;
    std::vector<Slot> actions_;
    std::vector<std::pair<std::string, std::string>> transitions_;
};

}  // namespace fsm
