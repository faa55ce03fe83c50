// PlaySound2D.
#include "statemachine/play_sound_2d.h"

#include "game/destroy_over_time.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

// Full volume, where a cleared parameter reads 0.
void PlaySound2D::Reset() {
    volume = 1.0f;
}

void PlaySound2D::OnEnter() {
    auto* audioClip = dynamic_cast<engine::AudioClip*>(clip.Value());
    std::shared_ptr<engine::AudioClip> shared =
        audioClip ? std::static_pointer_cast<engine::AudioClip>(audioClip->weak_from_this().lock()) : nullptr;
    engine::World* world = GetWorld();
    if (!shared || !world) {
        ReportWarning("Missing Audio Clip!");
        Finish();
        return;
    }
    engine::GameObject* go = world->CreateGameObject(kObjectName);
    engine::AudioSource* source = go->AddComponentWith<engine::AudioSource>([&](engine::AudioSource& s) {
        s.clip = shared;
        s.volume = volume.Value();
        s.spatialBlend = 0;
        s.playOnAwake = false;  // played below, once
    });
    go->AddComponentWith<game::DestroyOverTime>([&](game::DestroyOverTime& d) { d.lifeTime = shared->Length(); })
        ->StartCounting();
    source->Play();
    Finish();
}

void PlaySound2D::Register(fsm::ActionRegistry& registry) {
    registry.Register<PlaySound2D>("PlaySound2D").Param("clip", &PlaySound2D::clip).Param("volume", &PlaySound2D::volume);
}

}  // namespace ardeno::statemachine
