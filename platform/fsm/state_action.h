// The state-action base. An action lives in one state of one state machine:
//   Reset     when the action is made by AddAction or by the action registry, before
//             values are set: what putting the designer values back to their defaults
//             takes beyond the registry's reset, which has already cleared every
//             parameter the type's registration lists and set its plain values to a new
//             action's (ActionRegistry::Reset). An override sets a default that is not
//             "cleared" (a literal such as 1 s) and the action's own state.
//   OnInit    once, when its state machine initialises (at the component's creation),
//             whether or not the state is ever entered; parameters are bound before
//   OnEnter   when the state is entered, in the state's action order
//   OnUpdate  each frame while the state is active, until the action finishes
//   OnExit    when the state is left (every action, finished or not)
// Finish() ends the action in its state; an action that finishes in OnEnter gets no
// OnUpdate. When every action of the active state has finished, the state machine
// gets the FINISHED event. An exception thrown by a hook is caught and reported as an
// action error; the state machine goes on.
#pragma once

#include <string>

namespace engine {
class GameObject;
class Joint2D;
class World;
}  // namespace engine

namespace fsm {

class State;
class StateMachine;

class StateAction {
public:
    virtual ~StateAction() = default;

    virtual void Reset() {}
    virtual void OnInit() {}
    virtual void OnEnter() {}
    virtual void OnUpdate() {}
    virtual void OnExit() {}
    // Joint breaks on the owner object, forwarded while the action's state is active
    // once the action asked for them (RequestJointBreakEvents / ...2D).
    virtual void OnJointBreak(float /*breakForce*/) {}
    virtual void OnJointBreak2D(engine::Joint2D& /*joint*/) {}

    void Finish();
    bool Finished() const { return finished_; }

    // Null until the action is in a state of a state machine.
    StateMachine* Fsm() const { return fsm_; }
    State* GetState() const { return state_; }
    // The scene object of the action's state machine.
    engine::GameObject* Owner() const;
    engine::World* GetWorld() const;

    // Per-action log lines naming the state machine, the state and the action type:
    // "<state machine> : <state> : <action> : <text>", at warning and error level.
    void ReportWarning(const std::string& text) const;
    void ReportError(const std::string& text) const;

    // Asks the state machine to pass joint-break notifications on to this action.
    void RequestJointBreakEvents() { wantsJointBreak_ = true; }
    void RequestJointBreak2DEvents() { wantsJointBreak2D_ = true; }
    bool WantsJointBreakEvents() const { return wantsJointBreak_; }
    bool WantsJointBreak2DEvents() const { return wantsJointBreak2D_; }

    // The action's class name without namespaces, used in reports.
    virtual std::string TypeName() const;

protected:
    StateAction() = default;
    // Copies keep designer values; the copy is attached to its own state machine.
    StateAction(const StateAction& other);
    StateAction& operator=(const StateAction&) = delete;

private:
    friend class State;
    friend class StateMachine;
    StateMachine* fsm_ = nullptr;
    State* state_ = nullptr;
    bool finished_ = false;
    bool wantsJointBreak_ = false;
    bool wantsJointBreak2D_ = false;
};

}  // namespace fsm
