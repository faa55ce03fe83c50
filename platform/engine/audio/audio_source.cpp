// The audio source's transport; its clock is advanced by the audio mixer.
#include "platform/engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/core/world.h"

namespace engine {

namespace {
std::string Where(const AudioSource& s) {
    return "AudioSource on '" + (s.GetGameObject() ? s.GetGameObject()->Name() : std::string("?")) + "'";
}
}  // namespace

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      spatialBlend(other.spatialBlend),
      loop(other.loop),
      playOnAwake(other.playOnAwake) {}

void AudioSource::Awake() {
    if (World* w = GetWorld()) w->GetSystem<AudioMixer>().Register(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && engine::IsAlive(clip)) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
    if (!engine::IsAlive(clip)) {
        LogWarning(Where(*this) + ": Play without a clip");
        return;
    }
    if (!IsActiveAndEnabled()) {
        LogWarning(Where(*this) + ": cannot play a disabled audio source");
        return;
    }
    if (playing_) position_ = 0;
    playing_ = true;
    paused_ = false;
}

void AudioSource::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
}

int AudioSource::TimeSamples() const {
    if (!engine::IsAlive(clip)) return 0;
    // Frame times are floats (0.02f is a little under 0.02 s), so a sum of them
    // falls a hair short of the sample it stands for; a thousandth of a sample
    // of tolerance reads it as that sample.
    const double p = std::floor(position_ + 1e-3);
    return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(std::max(0, clip->Samples() - 1))));
}

void AudioSource::SetTimeSamples(int samples) {
    if (!engine::IsAlive(clip)) {
        LogWarning(Where(*this) + ": timeSamples set without a clip");
        position_ = 0;
        return;
    }
    const int last = clip->Samples() - 1;
    if (samples < 0 || samples > last) {
        LogWarning(Where(*this) + ": timeSamples " + std::to_string(samples) + " lies outside the clip's 0.." +
                   std::to_string(last) + "; clamped");
        samples = std::clamp(samples, 0, last);
    }
    position_ = samples;
}

float AudioSource::Time() const {
    if (!engine::IsAlive(clip)) return 0;
    return static_cast<float>(static_cast<double>(TimeSamples()) / clip->Frequency());
}

void AudioSource::SetTime(float seconds) {
    if (!engine::IsAlive(clip)) {
        SetTimeSamples(0);
        return;
    }
    double s = std::floor(static_cast<double>(seconds) * clip->Frequency());
    if (std::isnan(s)) s = 0;
    // Beyond int the clamp in SetTimeSamples applies; keep the cast defined.
    s = std::clamp(s, -2147483648.0, 2147483647.0);
    SetTimeSamples(static_cast<int>(s));
}

}  // namespace engine
