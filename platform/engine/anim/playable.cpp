// The playable graph's ownership of its behaviours.
#include "platform/engine/anim/playable.h"

namespace engine {

std::shared_ptr<TrackMixer> PlayableGraph::CreateMixer(int inputCount) {
    return Add(std::make_shared<TrackMixer>(inputCount < 0 ? 0 : inputCount));
}

}  // namespace engine
