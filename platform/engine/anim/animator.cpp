// Animator playback, the animator pass of the frame and animation events.
#include "platform/engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/engine/core/component_pass.h"
#include "platform/engine/core/world.h"
#include "platform/engine/reflect/field_readers.h"

namespace engine {

namespace {

// A frame long enough to wrap a looping state more often than this fires the
// keys of the last passes only.
constexpr double kMaxPassesPerFrame = 64;

// The animator pass: advances every animator after the Updates.
class AnimatorPass : public ComponentPass<Animator, FramePhase::AfterUpdate, SystemOrder::Animators> {
public:
    using ComponentPass::ComponentPass;

protected:
    void RunOne(Animator& a, World& world) override { a.Advance(world.GetTime().deltaTime, world.GetTime().frameCount); }
};

}  // namespace

Animator::Animator(const Animator& other) : Component(other), layers(other.layers), speed(other.speed) {}

int Animator::StringToHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

std::string Animator::Where() const {
    return "Animator on '" + (GetGameObject() ? GetGameObject()->Name() : std::string("?")) + "'";
}

void Animator::Awake() {
    if (World* w = GetWorld()) w->GetSystem<AnimatorPass>().Join(*this);
}

void Animator::OnEnable() {
    EnterDefaults();
    running_ = true;
}

void Animator::OnDisable() { running_ = false; }

void Animator::EnterDefaults() {
    state_.assign(layers.size(), LayerState{});
    for (size_t l = 0; l < layers.size(); ++l) {
        const AnimatorLayer& layer = layers[l];
        if (layer.states.empty()) continue;
        int index = 0;
        if (!layer.defaultState.empty()) {
            auto it = std::find_if(layer.states.begin(), layer.states.end(),
                                   [&](const AnimatorState& s) { return s.name == layer.defaultState; });
            if (it == layer.states.end())
                LogWarning(Where() + ": default state '" + layer.defaultState + "' is not on layer " +
                           std::to_string(l) + "; the first state is used");
            else
                index = static_cast<int>(it - layer.states.begin());
        }
        Enter(static_cast<int>(l), index, 0);
    }
}

void Animator::Enter(int layer, int state, double normalized) {
    if (state_.size() < layers.size()) state_.resize(layers.size());
    LayerState& st = state_[static_cast<size_t>(layer)];
    st.state = state;
    st.normalized = normalized;
    st.playedFrame = GetWorld() ? GetWorld()->GetTime().frameCount : -1;
    st.includeStart = true;
    st.generation++;
}

bool Animator::HasState(int layer, const std::string& stateName) const {
    if (layer < 0 || layer >= LayerCount()) return false;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    return std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == stateName; });
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!running_ || !IsActiveAndEnabled()) {
        LogWarning(Where() + ": Play('" + stateName + "') on an animator that is not active");
        return;
    }
    if (layer < -1 || layer >= LayerCount()) {
        LogWarning(Where() + ": Play('" + stateName + "'): layer " + std::to_string(layer) + " does not exist (" +
                   std::to_string(LayerCount()) + " layers)");
        return;
    }
    if (std::isnan(normalizedTime)) {
        LogWarning(Where() + ": Play('" + stateName + "'): normalized time is not a number; 0 is used");
        normalizedTime = 0;
    }
    if (state_.size() < layers.size()) state_.resize(layers.size());

    int target = -1;
    int stateIndex = -1;
    if (stateName.empty()) {
        target = layer == -1 ? 0 : layer;
        if (target >= LayerCount() || state_[static_cast<size_t>(target)].state < 0) {
            LogWarning(Where() + ": Play(''): layer " + std::to_string(target) + " has no current state");
            return;
        }
        stateIndex = state_[static_cast<size_t>(target)].state;
    } else {
        for (int l = (layer == -1 ? 0 : layer); l < (layer == -1 ? LayerCount() : layer + 1) && target < 0; ++l) {
            const auto& states = layers[static_cast<size_t>(l)].states;
            for (size_t s = 0; s < states.size(); ++s) {
                if (states[s].name == stateName) {
                    target = l;
                    stateIndex = static_cast<int>(s);
                    break;
                }
            }
        }
        if (target < 0) {
            LogWarning(Where() + ": state '" + stateName + "' could not be found" +
                       (layer == -1 ? std::string() : " on layer " + std::to_string(layer)));
            return;
        }
    }
    const LayerState& st = state_[static_cast<size_t>(target)];
    if (normalizedTime == kDefaultTime) {
        if (st.state == stateIndex) return;  // already current: no restart
        normalizedTime = 0;
    }
    Enter(target, stateIndex, normalizedTime);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= LayerCount()) {
        LogWarning(Where() + ": layer " + std::to_string(layer) + " does not exist (" + std::to_string(LayerCount()) +
                   " layers)");
        return info;
    }
    if (static_cast<size_t>(layer) >= state_.size()) return info;
    const LayerState& st = state_[static_cast<size_t>(layer)];
    const auto& states = layers[static_cast<size_t>(layer)].states;
    if (st.state < 0 || static_cast<size_t>(st.state) >= states.size()) return info;
    const AnimatorState& s = states[static_cast<size_t>(st.state)];
    info.name = s.name;
    info.nameHash = StringToHash(s.name);
    info.normalizedTime = static_cast<float>(st.normalized);
    info.length = s.length;
    info.loop = s.loop;
    return info;
}

void Animator::Advance(float dt, std::int64_t frame) {
    if (!running_) return;
    if (state_.size() < layers.size()) state_.resize(layers.size());
    for (size_t l = 0; l < layers.size() && l < state_.size(); ++l) {
        LayerState& st = state_[l];
        const auto& states = layers[l].states;
        if (st.state < 0 || static_cast<size_t>(st.state) >= states.size()) continue;
        const AnimatorState& s = states[static_cast<size_t>(st.state)];
        if (st.playedFrame == frame) {
            // Played during this frame: it stands at its start; only a key there fires.
            if (st.includeStart) {
                st.includeStart = false;
                FireEvents(static_cast<int>(l), st.normalized, st.normalized, true);
            }
            continue;
        }
        if (!(s.length > 0)) {
            if (!warnedZeroLength_) {
                warnedZeroLength_ = true;
                LogWarning(Where() + ": state '" + s.name + "' has no length; it stands still");
            }
            continue;
        }
        const double delta = static_cast<double>(dt) * speed / s.length;
        if (!(delta != 0) || !std::isfinite(delta)) continue;
        const double from = st.normalized;
        st.normalized = from + delta;
        if (delta > 0) {
            const bool includeFrom = st.includeStart;
            st.includeStart = false;
            FireEvents(static_cast<int>(l), from, st.normalized, includeFrom);
        }
    }
}

void Animator::FireEvents(int layer, double from, double to, bool includeFrom) {
    const size_t l = static_cast<size_t>(layer);
    const AnimatorState& s = layers[l].states[static_cast<size_t>(state_[l].state)];
    if (s.events.empty() || !(s.length > 0)) return;
    // Copies: a receiver may edit the animator's layers.
    const std::vector<AnimationEvent> events = s.events;
    const float length = s.length;
    const bool loop = s.loop;
    std::vector<size_t> order(events.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return events[a].time < events[b].time; });

    const std::uint64_t generation = state_[l].generation;
    auto inRange = [&](double key) { return (includeFrom ? key >= from : key > from) && key <= to; };
    double firstPass = 0, lastPass = 0;
    if (loop) {
        lastPass = std::floor(to);
        firstPass = std::max(std::floor(from), lastPass - kMaxPassesPerFrame);
    }
    for (double pass = firstPass; pass <= lastPass; pass += 1) {
        for (size_t i : order) {
            const double key = pass + static_cast<double>(events[i].time) / length;
            if (!inRange(key)) continue;
            Dispatch(events[i]);
            // The receiver may have switched the state or the animator off.
            if (!running_ || state_.size() <= l ||
                state_[l].generation != generation || !IsAlive())
                return;
        }
    }
}

void Animator::Dispatch(const AnimationEvent& ev) {
    World* world = GetWorld();
    GameObject* go = GetGameObject();
    if (!world || !go) return;
    const auto components = go->Components();  // receivers may add components
    bool received = false;
    for (const auto& c : components) {
        if (!c->IsAlive()) continue;
        const TypeInfo* info = world->Types().FindFor(*c);
        const OperationInfo* op = info ? info->FindOperation(ev.functionName) : nullptr;
        if (!op) continue;
        received = true;
        Json args = Json::array();
        if (op->arity == 1) args.push_back(ev.stringParameter);
        FieldContext ctx{*world, go, {}};
        try {
            world->Types().Invoke(*c, ev.functionName, args, ctx);
        } catch (const std::exception& e) {
            LogError(Where() + ": animation event " + ev.functionName + " on " + info->name + " failed: " + e.what());
        } catch (...) {
            LogError(Where() + ": animation event " + ev.functionName + " on " + info->name + " failed");
        }
    }
    if (!received)
        LogError(Where() + ": animation event " + ev.functionName + " has no receiver: no component on the object has "
                 "an operation of that name");
}

// ---------------------------------------------------------------- scene-file records

AnimationEvent FieldReader<AnimationEvent>::Read(const Json& v, const FieldContext& ctx) {
    CheckKeys(v, {"time", "functionName", "stringParameter"}, "an animation event");
    AnimationEvent e;
    ReadKey(v, "time", e.time, ctx);
    ReadKey(v, "functionName", e.functionName, ctx);
    ReadKey(v, "stringParameter", e.stringParameter, ctx);
    return e;
}

AnimatorState FieldReader<AnimatorState>::Read(const Json& v, const FieldContext& ctx) {
    CheckKeys(v, {"name", "length", "loop", "events"}, "an animator state");
    if (!v.contains("name")) throw FieldError("an animator state needs a name");
    AnimatorState s;
    ReadKey(v, "name", s.name, ctx);
    ReadKey(v, "length", s.length, ctx);
    ReadKey(v, "loop", s.loop, ctx);
    ReadKey(v, "events", s.events, ctx);
    return s;
}

AnimatorLayer FieldReader<AnimatorLayer>::Read(const Json& v, const FieldContext& ctx) {
    CheckKeys(v, {"name", "states", "defaultState"}, "an animator layer");
    AnimatorLayer l;
    ReadKey(v, "name", l.name, ctx);
    ReadKey(v, "states", l.states, ctx);
    ReadKey(v, "defaultState", l.defaultState, ctx);
    if (!l.defaultState.empty()) {
        bool found = false;
        for (const AnimatorState& s : l.states) found = found || s.name == l.defaultState;
        if (!found) throw FieldError("defaultState '" + l.defaultState + "' is not a state of layer '" + l.name + "'");
    }
    return l;
}

}  // namespace engine
