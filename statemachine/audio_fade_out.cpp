// AudioFadeOut.
#include "statemachine/audio_fade_out.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/action_builder.h"
#include "statemachine/fade_clock.h"

namespace ardeno::statemachine {

void AudioFadeOut::OnEnter() {
    counter = 0;
    _audio.Reset();
    engine::GameObject* go = gameObject.Resolve(*this);
    if (!go) {
        Finish();
        return;
    }
    _audio = go->GetComponent<engine::AudioSource>();
    if (!_audio) {
        engine::LogInfo(gameObject.gameObject.VariableName() + " got no AudioSource!");
        Finish();
        return;
    }
    volume = _audio->volume;
}

void AudioFadeOut::OnUpdate() {
    engine::AudioSource* source = _audio.Get();
    engine::World* world = GetWorld();
    if (!source || !world) {
        Finish();  // the source went away during the fade: nothing left to fade
        return;
    }
    const float duration = fadeOutTime.Value();
    source->volume = engine::math::Lerp(volume, 0.0f, AdvanceFade(world, counter, duration));
    if (counter >= duration) {
        source->Stop();
        Finish();
    }
}

void AudioFadeOut::Register(fsm::ActionRegistry& registry) {
    registry.Register<AudioFadeOut>("AudioFadeOut")
        .Param("gameObject", &AudioFadeOut::gameObject)
        .Param("fadeOutTime", &AudioFadeOut::fadeOutTime);
}

}  // namespace ardeno::statemachine
