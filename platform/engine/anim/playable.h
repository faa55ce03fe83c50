// The graph a timeline director builds when it plays: clip behaviours made from
// clip assets, one mixer per track, and the calls they get as time passes.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/object.h"

namespace engine {

class GameObject;
class PlayableDirector;
class TimelineClip;
class TrackAsset;

// What a behaviour is told on each call. For a clip behaviour, time is the local
// time in the clip (seconds since the clip's start) and duration the clip's; for
// a mixer, the director's time and the timeline's duration.
struct PlayableFrameInfo {
    double time = 0;
    double duration = 0;
    float deltaTime = 0;  // how far the director's time moved in this evaluation
    const TimelineClip* clip = nullptr;  // the clip, for clip behaviours; null for mixers
    PlayableDirector* director = nullptr;
};

// A clip's (or a mixer's) run-time behaviour. Calls, in the order the graph
// makes them: OnBehaviourPlay when the timeline enters the clip or resumes
// playing inside it; ProcessFrame on every evaluated frame inside it, with the
// track's bound object (null when the track has no live binding);
// OnBehaviourPause when the timeline leaves the clip, pauses or stops. A looping
// timeline that wraps leaves and re-enters the clips it wraps through.
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void OnBehaviourPlay(const PlayableFrameInfo&) {}
    virtual void ProcessFrame(const PlayableFrameInfo&, Object* /*boundObject*/) {}
    virtual void OnBehaviourPause(const PlayableFrameInfo&) {}
};

// The standard track mixer: a behaviour with one input per clip and no work of
// its own. Tracks that override CreateTrackMixer usually end by making one.
class TrackMixer : public PlayableBehaviour {
public:
    explicit TrackMixer(int inputs) : inputCount(inputs) {}
    int inputCount;
};

// The graph of one play of a director. It owns every behaviour in it; they live
// until the director stops.
class PlayableGraph {
public:
    explicit PlayableGraph(GameObject* owner) : owner_(owner) {}
    // The object carrying the director.
    GameObject* Owner() const { return owner_; }
    // The standard mixer with inputCount inputs, owned by the graph.
    std::shared_ptr<TrackMixer> CreateMixer(int inputCount);
    // Adds a behaviour to the graph (once, however often it is added); returns it.
    template <class T>
    std::shared_ptr<T> Add(std::shared_ptr<T> behaviour) {
        if (behaviour && std::find(owned_.begin(), owned_.end(), behaviour) == owned_.end())
            owned_.push_back(behaviour);
        return behaviour;
    }
    size_t BehaviourCount() const { return owned_.size(); }

private:
    GameObject* owner_;
    std::vector<std::shared_ptr<PlayableBehaviour>> owned_;
};

// A clip asset: what a clip on a track holds. CreatePlayable makes the clip's
// behaviour in the graph; owner is the director's object. Returning null leaves
// the clip without a behaviour (it is then skipped).
class PlayableAsset : public Object {
public:
    using Object::Object;
    virtual std::shared_ptr<PlayableBehaviour> CreatePlayable(PlayableGraph& graph, GameObject* owner) = 0;
};

}  // namespace engine
