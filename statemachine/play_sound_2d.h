// A one-shot 2D sound: a temporary object that plays a clip and removes itself.
#pragma once

#include "platform/engine/audio/audio_clip.h"
#include "platform/fsm/object_type.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// On entering: a new object "One Shot Audio 2D" at the origin with an audio source
// (volume, spatial blend 0, the clip) playing at once, and a DestroyOverTime of the
// clip's length, counting, so the object goes one second after the clip ends. Then
// it finishes. Without an audio clip in `clip` (any other object counts as none):
// the action warning "Missing Audio Clip!" and nothing is made.
class PlaySound2D : public fsm::StateAction {
public:
    static constexpr const char* kObjectName = "One Shot Audio 2D";

    fsm::ObjectParam clip{fsm::ObjectType::Of<engine::AudioClip>()};
    fsm::FloatParam volume{1.0f};
    void Reset() override;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

}  // namespace ardeno::statemachine
