// Timeline assets: tracks that hold clips laid out in time, each clip carrying a
// clip asset that makes its behaviour when a director plays the timeline.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/object.h"
#include "platform/engine/anim/playable.h"

namespace engine {

// A clip on a track, in seconds of timeline time. It is inside the timeline's
// time t when start <= t < End().
class TimelineClip {
public:
    std::string displayName;
    double start = 0;
    double duration = 0;
    std::shared_ptr<PlayableAsset> asset;
    double End() const { return start + duration; }
};

// A track. bindingType names the type of object the track is bound to (a
// registered component type name, or empty for any object): when a track is
// bound to a scene object that carries a component of that registered type, its
// behaviours get that component as their bound object.
class TrackAsset : public Object {
public:
    using Object::Object;
    std::string bindingType;
    std::vector<TimelineClip> clips;

    TimelineClip& CreateClip(std::shared_ptr<PlayableAsset> asset, double start, double duration);

    // Called for each track when the director builds its graph, before the clips'
    // behaviours are made from their assets, with the director's object and the
    // number of clips; returns the track's mixer. The default makes the standard
    // mixer. Override to prepare the clip assets first.
    virtual std::shared_ptr<PlayableBehaviour> CreateTrackMixer(PlayableGraph& graph, GameObject* owner,
                                                                int inputCount);
};

class TimelineAsset : public Object {
public:
    using Object::Object;
    std::vector<std::shared_ptr<TrackAsset>> tracks;

    template <class T = TrackAsset>
    std::shared_ptr<T> CreateTrack(const std::string& name) {
        auto t = std::make_shared<T>();
        t->SetName(name);
        tracks.push_back(t);
        return t;
    }
    // The end of the last clip; 0 for a timeline without clips.
    double Duration() const;
};

}  // namespace engine
