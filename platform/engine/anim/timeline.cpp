// Tracks, clips and the timeline's duration.
#include "platform/engine/anim/timeline.h"

#include <algorithm>

namespace engine {

TimelineClip& TrackAsset::CreateClip(std::shared_ptr<PlayableAsset> asset, double start, double duration) {
    TimelineClip clip;
    clip.asset = std::move(asset);
    clip.start = start;
    clip.duration = duration;
    clip.displayName = clip.asset ? clip.asset->Name() : std::string();
    clips.push_back(std::move(clip));
    return clips.back();
}

std::shared_ptr<PlayableBehaviour> TrackAsset::CreateTrackMixer(PlayableGraph& graph, GameObject*, int inputCount) {
    return graph.CreateMixer(inputCount);
}

double TimelineAsset::Duration() const {
    double end = 0;
    for (const auto& t : tracks)
        if (t)
            for (const auto& c : t->clips) end = std::max(end, c.End());
    return end;
}

}  // namespace engine
