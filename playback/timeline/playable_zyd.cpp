// Making a sequence clip's behaviour from its template.
#include "playback/timeline/playable_zyd.h"

namespace ardeno::playback {

std::shared_ptr<engine::PlayableBehaviour> PlayableZyd::CreatePlayable(engine::PlayableGraph& graph,
                                                                       engine::GameObject*) {
    return graph.Add(std::make_shared<TimelineBehaviourZyd>(sequenceZyd));
}

}  // namespace ardeno::playback
