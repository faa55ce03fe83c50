// The state-machine component: a name, typed variables, states with actions,
// transitions on named events and a start state.
//
// Life: at creation (Awake) every action of every state is initialised; before the
// first frame (Start) the start state is entered; each frame (Update) the active
// state's unfinished actions run their per-frame hook. SendEvent takes the active
// state's transition for the event, or ignores an event it has none for. Events sent
// while a transition or a hook of this machine is running, or before the start state
// was entered, are queued and delivered in order once it is done; none is lost.
// FINISHED goes out when every action of the active state has finished, and only to
// that same entry of the state.
//
// A description (JSON, see Load) builds the whole machine; scene files hand it over
// through the "description" field of the registered type "StateMachine".
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/type_registry.h"
#include "platform/fsm/state.h"
#include "platform/fsm/variable.h"

namespace fsm {

inline constexpr const char* kFinishedEvent = "FINISHED";

class StateMachine : public engine::Component {
public:
    StateMachine() = default;
    // A copy has the same name, variables (with their current values), states, actions
    // (designer values) and transitions; it starts afresh in its own start state.
    StateMachine(const StateMachine& other);
    ~StateMachine() override;

    std::string fsmName = "FSM";
    // The state entered first; empty: the first state.
    std::string startState;

    // ---- variables ----
    // Adds a variable; a name may repeat (lookups take the first).
    Variable& AddVariable(const std::string& name, VariableType type, ObjectType objectType = {},
                          VariableType elementType = VariableType::None);
    // The first variable of that exact name (ordinal, case-sensitive), of any type.
    Variable* FindVariable(const std::string& name) const;
    // The first variable of that name among those of that type only: a name that
    // exists only with another type is not found.
    Variable* FindVariable(const std::string& name, VariableType type) const;
    std::shared_ptr<Variable> FindVariableShared(const std::string& name) const;
    const std::vector<std::shared_ptr<Variable>>& Variables() const { return variables_; }

    // ---- states ----
    State& AddState(const std::string& name);
    State* FindState(const std::string& name) const;
    std::vector<State*> States() const;
    State* ActiveState() const { return active_; }
    // Empty when no state is active.
    std::string ActiveStateName() const;
    bool Initialised() const { return initialised_; }

    // ---- events ----
    void SendEvent(const std::string& eventName);

    // Replaces the machine's content with a description:
    //   {"name": "Main", "startState": "Idle",
    //    "variables": [{"name": "n", "type": "int", "value": 3},
    //                  {"name": "tex", "type": "object", "objectType": "engine::Texture"},
    //                  {"name": "list", "type": "array", "elementType": "string", "value": ["a"]}],
    //    "states": [{"name": "Idle",
    //                "actions": [{"type": "Wait", "params": {"time": 1, "finishEvent": null}}],
    //                "transitions": {"FINISHED": "Next", "go": "Other"}}]}
    // Parameter values are literals, {"variable": "name"} bindings, or null (cleared);
    // see description_reader.h for each kind. Throws engine::FieldError naming the first
    // fault (unknown type, action, state or parameter; unreadable value); the machine
    // is then unchanged. On an initialised machine the new actions are initialised.
    void Load(const engine::Json& description, const engine::FieldContext& ctx);

    // ---- hooks ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnJointBreak(float breakForce) override;
    void OnJointBreak2D(engine::Joint2D& joint) override;

    // Engine-internal, used by State and StateAction.
    void InitAction(StateAction& action);
    void ActionFinished(StateAction& action);

private:
    struct Pending {
        std::string name;
        const State* origin = nullptr;  // FINISHED only: the state entry it belongs to
        std::uint64_t entry = 0;
    };
    template <class F>
    void RunHook(StateAction& action, const char* hook, F&& f);
    void BindParameters(StateAction& action);
    void EnterState(State& state);
    void Deliver(const std::string& eventName);
    void CheckFinished();
    void ProcessQueue();
    void CopyFrom(const StateMachine& other);

    std::vector<std::shared_ptr<Variable>> variables_;
    std::vector<std::unique_ptr<State>> states_;
    State* active_ = nullptr;
    std::uint64_t entryCount_ = 0;
    bool finishedQueued_ = false;
    bool initialised_ = false;
    bool started_ = false;
    int busy_ = 0;
    bool draining_ = false;
    std::deque<Pending> queue_;
};

// The first state-machine component of go (null when it has none or go is null).
StateMachine* FirstStateMachine(const engine::GameObject* go);
// The state machine of go whose fsmName equals name exactly. With an empty name, or
// when none bears the name (then with a warning), the first one; null when go has none.
StateMachine* FindStateMachine(const engine::GameObject* go, const std::string& name);
// Sends an event to a scene object: its first state-machine component gets it;
// nothing happens when it has none. False when nothing was sent.
bool SendEventToObject(const engine::GameObject* go, const std::string& eventName);

}  // namespace fsm
