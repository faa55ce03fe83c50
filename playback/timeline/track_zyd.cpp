// Preparing the sequence clips when a timeline's graph is built.
#include "playback/timeline/track_zyd.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"
#include "playback/plugin_zyd.h"
#include "playback/timeline/playable_zyd.h"

namespace ardeno::playback {

engine::TimelineClip& TrackZyd::CreateSequenceClip(double start, double duration) {
    return CreateClip(std::make_shared<PlayableZyd>(), start, duration);
}

std::shared_ptr<engine::PlayableBehaviour> TrackZyd::CreateTrackMixer(engine::PlayableGraph& graph,
                                                                      engine::GameObject* owner, int inputCount) {
    PluginZyd* player = owner ? owner->GetComponent<PluginZyd>() : nullptr;
    for (engine::TimelineClip& clip : clips) {
        auto* asset = dynamic_cast<PlayableZyd*>(clip.asset.get());
        if (!asset) continue;
        asset->clipstarttime = clip.start;
        asset->clipendtime = clip.End();
        if (asset->sequenceZyd.lastFrame != -1) continue;
        if (player) {
            asset->sequenceZyd.firstFrame = player->FirstActiveFrame();
            asset->sequenceZyd.lastFrame = player->LastActiveFrame();
        } else {
            engine::LogError("TrackZyd '" + Name() + "': clip '" + clip.displayName + "' has no frame range and '" +
                             (owner ? owner->Name() : std::string("?")) +
                             "' carries no PluginZyd to take it from; the range stays unset");
        }
    }
    return TrackAsset::CreateTrackMixer(graph, owner, inputCount);
}

}  // namespace ardeno::playback
