// Animators: named states on layers, each with a length in seconds, played by
// name with a normalized time that advances with game time × speed, and
// animation events that call operations of the object's components by name.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/field_reader_fwd.h"

namespace engine {

// A key on a state's timeline: when playback passes time (seconds into the state),
// the operation named functionName is called, through the type registry, on every
// component of the animator's object whose registered type has it: with
// [stringParameter] when the operation takes one argument, with no arguments when
// it takes none. No receiver, or a call that fails, is an error line.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
};

struct AnimatorState {
    std::string name;
    float length = 1;   // seconds of one pass at speed 1
    bool loop = false;  // events fire again on every pass of a looping state
    std::vector<AnimationEvent> events;
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState;  // entered when the animator is enabled; empty: the first state
};

struct AnimatorStateInfo {
    std::string name;
    int nameHash = 0;          // Animator::StringToHash(name)
    float normalizedTime = 0;  // passes so far: 0 at the start, 1 at the end of the first pass
    float length = 0;          // seconds
    bool loop = false;
    bool IsName(const std::string& stateName) const { return stateName == name; }
};

// Where it runs: the animator pass is an engine system at OnAfterUpdate, after
// every Update and the routines and before LateUpdate, so LateUpdate sees this
// frame's pose and events raised by the animation run inside that pass.
//
// Play takes effect at once: GetCurrentAnimatorStateInfo right after it reports
// the new state and time. A state played (or entered by enabling) during a frame
// does not advance in that frame's pass: its time counts from the moment it was
// played, which is that frame's game time. normalizedTime keeps growing past 1
// in looping and non-looping states alike (its whole part counts passes).
// Events fire for keys passed forward in a pass: on the first pass after Play,
// from the time played (a key exactly there fires); afterwards from just after
// the previous time. A looping state's keys fire once per pass, across the wrap.
// Enabling the animator enters each layer's default state at time 0; a disabled
// animator, or one on an inactive object, stands still and refuses Play.
class Animator : public Component {
public:
    std::vector<AnimatorLayer> layers;
    float speed = 1;  // 0 freezes every layer; negative runs time backwards (no events)

    Animator() = default;
    // A copy takes the layers and speed; it enters its default states when enabled.
    Animator(const Animator& other);

    static constexpr float kDefaultTime = -std::numeric_limits<float>::infinity();

    // Plays stateName on layer (-1: the first layer that has a state of that name;
    // with the empty name, the base layer 0). The empty name means the layer's
    // current state. With the default normalizedTime a state that is already
    // current goes on undisturbed and another state starts at 0; an explicit
    // normalizedTime always (re)starts the state there. An unknown state or layer
    // logs a warning and changes nothing.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = kDefaultTime);

    // The state a layer is in; an empty info (and a warning) for a layer outside
    // the animator.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    int LayerCount() const { return static_cast<int>(layers.size()); }
    bool HasState(int layer, const std::string& stateName) const;

    // 32-bit FNV-1a of the name; stable across runs.
    static int StringToHash(const std::string& name);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called by the animator pass: advances every layer by dt seconds × speed.
    void Advance(float dt, std::int64_t frame);

private:
    struct LayerState {
        int state = -1;          // index in the layer's states; -1 when it has none
        double normalized = 0;   // double so long runs keep their precision
        std::int64_t playedFrame = -1;
        bool includeStart = true;  // the next pass fires a key lying exactly at the start
        std::uint64_t generation = 0;  // bumps on every Play, so events can see a switch
    };
    void EnterDefaults();
    void Enter(int layer, int state, double normalized);
    void FireEvents(int layer, double from, double to, bool includeFrom);
    void Dispatch(const AnimationEvent& event);
    std::string Where() const;

    std::vector<LayerState> state_;
    bool running_ = false;
    bool warnedZeroLength_ = false;
};

// Scene files give an animation event as {"time", "functionName", "stringParameter"},
// a state as {"name", "length", "loop", "events"}, a layer as {"name", "states",
// "defaultState"}; every key but a state's name is optional and keeps its default.
template <> struct FieldReader<AnimationEvent> {
    static AnimationEvent Read(const Json& v, const FieldContext& ctx);
};
template <> struct FieldReader<AnimatorState> {
    static AnimatorState Read(const Json& v, const FieldContext& ctx);
};
template <> struct FieldReader<AnimatorLayer> {
    static AnimatorLayer Read(const Json& v, const FieldContext& ctx);
};

}  // namespace engine
