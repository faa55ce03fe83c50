// The clip asset of a sequence clip: it carries the template behaviour with the
// clip's frame range; each play of the timeline gets a copy of it.
#pragma once

#include <memory>

#include "platform/engine/anim/playable.h"
#include "playback/timeline/timeline_behaviour_zyd.h"

namespace ardeno::playback {

// The clip offers no looping, extrapolation, clip-in offset, speed multiplier or
// blending: the sequence plays at the speed its range sets.
class PlayableZyd : public engine::PlayableAsset {
public:
    using PlayableAsset::PlayableAsset;

    // Recorded by the track when the timeline's graph is built.
    double clipstarttime = 0;
    double clipendtime = 0;
    // The template; a new asset starts with firstFrame 0 and lastFrame -1 (unset).
    TimelineBehaviourZyd sequenceZyd;

    // A copy of the template, without inputs, owned by graph.
    std::shared_ptr<engine::PlayableBehaviour> CreatePlayable(engine::PlayableGraph& graph,
                                                              engine::GameObject* owner) override;
};

}  // namespace ardeno::playback
