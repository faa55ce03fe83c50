// Fades the audio source of an object to silence over fadeOutTime, then stops it.
#pragma once

#include "platform/engine/audio/audio_source.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// On entering: the source's volume is taken as the start. Each frame: volume =
// the start × (1 − counter / fadeOutTime), clamped; once counter reaches
// fadeOutTime the source is stopped (not destroyed; its volume stays 0) and the
// action finishes. A fadeOutTime of 0 or less ends on the first frame. No target:
// finishes at once. A target without a source: the information line
// <variable name of gameObject> + " got no AudioSource!", then it finishes.
class AudioFadeOut : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::FloatParam fadeOutTime;
    void OnEnter() override;
    void OnUpdate() override;
    static void Register(fsm::ActionRegistry& registry);

private:
    float counter = 0;
    engine::Ref<engine::AudioSource> _audio;
    float volume = 1;
};

}  // namespace ardeno::statemachine
