// A timeline track of sequence clips, bound to one sequence player.
#pragma once

#include <memory>

#include "platform/engine/anim/timeline.h"
#include "platform/engine/math/math.h"

namespace ardeno::playback {

class PlayableZyd;

// Bound to a PluginZyd (the graph hands the bound player to the clips' behaviours
// on every frame); holds PlayableZyd clips, drawn in white.
class TrackZyd : public engine::TrackAsset {
public:
    static constexpr engine::Color kTrackColor = engine::Color::White();

    TrackZyd() { bindingType = "PluginZyd"; }

    // A new clip of this track's type: a new PlayableZyd with a new template.
    engine::TimelineClip& CreateSequenceClip(double start, double duration);

    // Before the clips' behaviours are made: records each sequence clip's start and
    // end, and gives a template whose range is unset the active range of the player
    // on the director's object (not the track's binding). Without such a player the
    // range stays unset, with one error line naming the clip.
    std::shared_ptr<engine::PlayableBehaviour> CreateTrackMixer(engine::PlayableGraph& graph,
                                                                engine::GameObject* owner, int inputCount) override;
};

}  // namespace ardeno::playback
