// The state-machine component: initialisation, event delivery, per-frame step,
// joint-break forwarding and loading from a description.
#include "platform/fsm/state_machine.h"

#include <exception>
#include <functional>

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/action_registry.h"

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

namespace {

std::string StringAt(const Json& obj, const char* key, const std::string& what) {
    if (!obj.contains(key) || !obj.at(key).is_string()) throw FieldError(what + ": \"" + key + "\" must be a text");
    return obj.at(key).get<std::string>();
}

void ReadVariable(StateMachine& m, const Json& v, const ActionRegistry& registry, const engine::FieldContext& ctx) {
    if (!v.is_object()) throw FieldError("a variable must be an object");
    const std::string name = StringAt(v, "name", "variable");
    const std::string what = "variable " + name;
    const auto type = ParseVariableType(StringAt(v, "type", what));
    if (!type || *type == VariableType::None) throw FieldError(what + ": unknown type " + v.at("type").dump());
    ObjectType objectType;
    if (v.contains("objectType")) {
        const std::string typeName = StringAt(v, "objectType", what);
        auto found = registry.FindObjectType(typeName);
        if (!found) throw FieldError(what + ": unknown object type " + typeName);
        objectType = *found;
    }
    VariableType elementType = VariableType::None;
    if (*type == VariableType::Array) {
        const auto e = ParseVariableType(StringAt(v, "elementType", what));
        if (!e || *e == VariableType::None || *e == VariableType::Array)
            throw FieldError(what + ": an array needs an element type other than none and array");
        elementType = *e;
    }
    Variable& var = m.AddVariable(name, *type, objectType, elementType);
    if (!v.contains("value") || v.at("value").is_null()) return;
    const Json& value = v.at("value");
    try {
        if (*type == VariableType::Array) {
            if (!value.is_array()) throw FieldError("expected an array");
            var.Resize(static_cast<int>(value.size()));
            for (size_t i = 0; i < value.size(); ++i)
                var.SetAt(static_cast<int>(i), DataFromJson(elementType, value[i], ctx));
        } else {
            var.Set(DataFromJson(*type, value, ctx));
        }
    } catch (const FieldError& e) {
        throw FieldError(what + ": " + e.what());
    }
}

void ReadState(StateMachine& m, const Json& s, const ActionRegistry& registry, const engine::FieldContext& ctx) {
    if (!s.is_object()) throw FieldError("a state must be an object");
    const std::string name = StringAt(s, "name", "state");
    if (m.FindState(name)) throw FieldError("state " + name + " appears twice");
    State& state = m.AddState(name);
    if (s.contains("actions")) {
        const Json& actions = s.at("actions");
        if (!actions.is_array()) throw FieldError("state " + name + ": actions must be an array");
        for (const Json& a : actions) {
            if (!a.is_object()) throw FieldError("state " + name + ": an action must be an object");
            const std::string type = StringAt(a, "type", "state " + name + " action");
            const Json params = a.contains("params") ? a.at("params") : Json::object();
            try {
                const ActionTypeInfo* info = registry.Find(type);
                state.AddActionInstance(registry.Create(type, params, ctx), info ? info->clone : nullptr);
            } catch (const FieldError& e) {
                throw FieldError("state " + name + ": " + e.what());
            }
        }
    }
    if (s.contains("transitions")) {
        const Json& t = s.at("transitions");
        if (t.is_object()) {
            for (auto it = t.begin(); it != t.end(); ++it) {
                if (!it.value().is_string()) throw FieldError("state " + name + ": a transition target must be a text");
                state.AddTransition(it.key(), it.value().get<std::string>());
            }
        } else if (t.is_array()) {
            for (const Json& e : t) {
                if (!e.is_object()) throw FieldError("state " + name + ": a transition must be an object");
                state.AddTransition(StringAt(e, "event", "state " + name + " transition"),
                                    StringAt(e, "to", "state " + name + " transition"));
            }
        } else {
            throw FieldError("state " + name + ": transitions must be an object or an array");
        }
    }
}

}  // namespace

void StateMachine::Load(const Json& description, const engine::FieldContext& ctx) {
    if (busy_ > 0 || draining_) throw FieldError("a state machine cannot be reloaded from inside its own actions");
    if (!description.is_object()) throw FieldError("a state-machine description must be an object");
    const ActionRegistry& registry = ctx.world.GetSystem<ActionRegistry>();
    StateMachine built;
    built.fsmName = description.contains("name") ? StringAt(description, "name", "state machine") : fsmName;
    if (description.contains("startState")) built.startState = StringAt(description, "startState", "state machine");
    if (description.contains("variables")) {
        const Json& vars = description.at("variables");
        if (!vars.is_array()) throw FieldError("variables must be an array");
        for (const Json& v : vars) ReadVariable(built, v, registry, ctx);
    }
    if (description.contains("states")) {
        const Json& states = description.at("states");
        if (!states.is_array()) throw FieldError("states must be an array");
        for (const Json& s : states) ReadState(built, s, registry, ctx);
    }
    for (State* s : built.States())
        for (const auto& [event, target] : s->Transitions())
            if (!built.FindState(target))
                throw FieldError("state " + s->Name() + ": the transition on '" + event +
                                 "' leads to the unknown state '" + target + "'");
    if (!built.startState.empty() && !built.FindState(built.startState))
        throw FieldError("no start state '" + built.startState + "'");

    active_ = nullptr;
    queue_.clear();
    CopyFrom(built);
    if (initialised_)
        for (State* s : States())
            for (StateAction* a : s->Actions()) InitAction(*a);
    if (started_) Start();
}

void RegisterTypes(engine::World& world) { world.GetSystem<ActionRegistry>(); }

void RegisterStateMachineType(engine::TypeRegistry& types) {
    types.Register<StateMachine>("StateMachine")
        .Field("fsmName", &StateMachine::fsmName)
        .Field("startState", &StateMachine::startState)
        .Field("description", std::function<void(StateMachine&, const Json&, const engine::FieldContext&)>(
                                  [](StateMachine& m, const Json& v, const engine::FieldContext& ctx) {
                                      m.Load(v, ctx);
                                  }));
}

}  // namespace fsm
