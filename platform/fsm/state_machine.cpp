// The state-machine component: initialisation, event delivery, per-frame step,
// joint-break forwarding and replacing its content with a read description.
#include "platform/fsm/state_machine.h"

#include <exception>

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/action_registry.h"
#include "platform/fsm/description_reader.h"
#include "platform/fsm/event_trace.h"

namespace fsm {

using engine::FieldError;
using engine::Json;

namespace {
// A machine whose states hand FINISHED or events back and forth without end would
// hang the frame; past this many deliveries in one go the rest waits for the next
// frame's step.
constexpr int kMaxDeliveriesPerStep = 1000;
}  // namespace

StateMachine::StateMachine(const StateMachine& other) : Component(other) { CopyFrom(other); }

StateMachine::~StateMachine() = default;

void StateMachine::CopyFrom(const StateMachine& other) {
    fsmName = other.fsmName;
    startState = other.startState;
    variables_.clear();
    for (const auto& v : other.variables_) variables_.push_back(std::make_shared<Variable>(*v));
    states_.clear();
    for (const auto& s : other.states_) states_.push_back(std::make_unique<State>(*this, *s));
}

// ---------------------------------------------------------------- variables

Variable& StateMachine::AddVariable(const std::string& name, VariableType type, ObjectType objectType,
                                    VariableType elementType) {
    variables_.push_back(std::make_shared<Variable>(name, type, objectType, elementType));
    return *variables_.back();
}

Variable* StateMachine::FindVariable(const std::string& name) const { return FindVariableShared(name).get(); }

Variable* StateMachine::FindVariable(const std::string& name, VariableType type) const {
    for (const auto& v : variables_)
        if (v->Type() == type && v->Name() == name) return v.get();
    return nullptr;
}

std::shared_ptr<Variable> StateMachine::FindVariableShared(const std::string& name) const {
    for (const auto& v : variables_)
        if (v->Name() == name) return v;
    return nullptr;
}

// ---------------------------------------------------------------- states

State& StateMachine::AddState(const std::string& name) {
    states_.push_back(std::make_unique<State>(*this, name));
    return *states_.back();
}

State* StateMachine::FindState(const std::string& name) const {
    for (const auto& s : states_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

std::vector<State*> StateMachine::States() const {
    std::vector<State*> out;
    for (const auto& s : states_) out.push_back(s.get());
    return out;
}

std::string StateMachine::ActiveStateName() const { return active_ ? active_->Name() : std::string(); }

// ---------------------------------------------------------------- hooks

template <class F>
void StateMachine::RunHook(StateAction& action, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        action.ReportError(std::string("exception in ") + hook + ": " + e.what());
    } catch (...) {
        action.ReportError(std::string("unknown exception in ") + hook);
    }
}

void StateMachine::BindParameters(StateAction& action) {
    engine::World* world = GetWorld();
    if (!world) return;
    world->GetSystem<ActionRegistry>().VisitParameters(action, [&](const std::string& name, Parameter& p) {
        if (!p.Bind(*this))
            action.ReportError("parameter " + name + ": no variable named '" + p.VariableName() +
                               "' of a fitting type");
    });
}

void StateMachine::InitAction(StateAction& action) {
    BindParameters(action);
    RunHook(action, "OnInit", [&] { action.OnInit(); });
}

void StateMachine::Awake() {
    initialised_ = true;
    for (State* s : States())
        for (StateAction* a : s->Actions()) InitAction(*a);
}

void StateMachine::Start() {
    started_ = true;
    if (states_.empty()) {
        queue_.clear();
        return;
    }
    State* first = startState.empty() ? states_.front().get() : FindState(startState);
    if (!first) {
        engine::LogError(fsmName + " : no start state '" + startState + "'");
        return;
    }
    EnterState(*first);
    ProcessQueue();
}

void StateMachine::Update() {
    if (!active_) return;
    ++busy_;
    for (StateAction* a : active_->Actions())
        if (!a->Finished()) RunHook(*a, "OnUpdate", [&] { a->OnUpdate(); });
    --busy_;
    CheckFinished();
    ProcessQueue();
}

void StateMachine::OnJointBreak(float breakForce) {
    if (!active_) return;
    ++busy_;
    for (StateAction* a : active_->Actions())
        if (a->WantsJointBreakEvents()) RunHook(*a, "OnJointBreak", [&] { a->OnJointBreak(breakForce); });
    --busy_;
    CheckFinished();
    ProcessQueue();
}

void StateMachine::OnJointBreak2D(engine::Joint2D& joint) {
    if (!active_) return;
    ++busy_;
    for (StateAction* a : active_->Actions())
        if (a->WantsJointBreak2DEvents()) RunHook(*a, "OnJointBreak2D", [&] { a->OnJointBreak2D(joint); });
    --busy_;
    CheckFinished();
    ProcessQueue();
}

// ---------------------------------------------------------------- events

void StateMachine::SendEvent(const std::string& eventName) {
    if (engine::World* world = GetWorld())
        if (auto* trace = world->FindSystem<EventTrace>()) trace->Sent(*this, eventName);
    queue_.push_back({eventName, nullptr, 0});
    ProcessQueue();
}

void StateMachine::ActionFinished(StateAction& action) {
    // Inside this machine's own hooks the check follows the hook loop.
    if (busy_ > 0 || action.GetState() != active_) return;
    CheckFinished();
    ProcessQueue();
}

void StateMachine::CheckFinished() {
    if (!active_ || finishedQueued_ || !active_->AllFinished()) return;
    finishedQueued_ = true;
    queue_.push_back({kFinishedEvent, active_, entryCount_});
}

void StateMachine::ProcessQueue() {
    if (busy_ > 0 || draining_ || !started_) return;
    draining_ = true;
    int delivered = 0;
    while (!queue_.empty()) {
        if (++delivered > kMaxDeliveriesPerStep) {
            engine::LogError(fsmName + " : more than " + std::to_string(kMaxDeliveriesPerStep) +
                             " events in one step (a transition loop?); the rest waits for the next frame");
            break;
        }
        Pending p = std::move(queue_.front());
        queue_.pop_front();
        // FINISHED of a state entry that is over has nobody to go to.
        if (p.origin && (p.origin != active_ || p.entry != entryCount_)) continue;
        Deliver(p.name);
    }
    draining_ = false;
}

void StateMachine::Deliver(const std::string& eventName) {
    if (!active_) return;
    const std::string* targetName = active_->TransitionFor(eventName);
    if (!targetName) return;
    State* target = FindState(*targetName);
    if (!target) {
        engine::LogError(fsmName + " : " + active_->Name() + " : the transition on '" + eventName +
                         "' leads to the unknown state '" + *targetName + "'");
        return;
    }
    ++busy_;
    for (StateAction* a : active_->Actions()) RunHook(*a, "OnExit", [&] { a->OnExit(); });
    --busy_;
    EnterState(*target);
}

void StateMachine::EnterState(State& state) {
    active_ = &state;
    ++entryCount_;
    finishedQueued_ = false;
    const std::vector<StateAction*> actions = state.Actions();
    for (StateAction* a : actions) a->finished_ = false;
    ++busy_;
    for (StateAction* a : actions) RunHook(*a, "OnEnter", [&] { a->OnEnter(); });
    --busy_;
    CheckFinished();
}

// ---------------------------------------------------------------- helpers

StateMachine* FirstStateMachine(const engine::GameObject* go) {
    return go && go->IsAlive() ? go->GetComponent<StateMachine>() : nullptr;
}

StateMachine* FindStateMachine(const engine::GameObject* go, const std::string& name) {
    if (!go || !go->IsAlive()) return nullptr;
    const std::vector<StateMachine*> all = go->GetComponents<StateMachine>();
    if (all.empty()) return nullptr;
    if (name.empty()) return all.front();
    for (StateMachine* m : all)
        if (m->fsmName == name) return m;
    engine::LogWarning("No state machine named '" + name + "' on " + go->Name() + "; using the first one");
    return all.front();
}

bool SendEventToObject(const engine::GameObject* go, const std::string& eventName) {
    StateMachine* m = FirstStateMachine(go);
    if (!m) return false;
    m->SendEvent(eventName);
    return true;
}

// ---------------------------------------------------------------- descriptions

void StateMachine::Load(const Json& description, const engine::FieldContext& ctx) {
    if (busy_ > 0 || draining_) throw FieldError("a state machine cannot be reloaded from inside its own actions");
    StateMachine built;
    built.fsmName = fsmName;
    ReadDescription(built, description, ctx.world.GetSystem<ActionRegistry>(), ctx);

    active_ = nullptr;
    queue_.clear();
    CopyFrom(built);
    if (initialised_)
        for (State* s : States())
            for (StateAction* a : s->Actions()) InitAction(*a);
    if (started_) Start();
}

}  // namespace fsm
