// The audio pass, the animation pass and the drift readout.
#include "playback/sync_zyd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/engine/core/number_format.h"
#include "platform/engine/core/require.h"
#include "platform/engine/core/world.h"
#include "platform/engine/ui/gui.h"
#include "playback/plugin_zyd.h"

namespace ardeno::playback {

namespace {
const engine::AudioClip* LiveClip(const engine::AudioSource& source) {
    return engine::IsAlive(source.clip) ? source.clip.get() : nullptr;
}
}  // namespace

void SyncZyd::Awake() { _sequence = engine::Ref<PluginZyd>(GetGameObject()->GetComponent<PluginZyd>()); }

PluginZyd& SyncZyd::Sequence() const { return engine::Require(_sequence.Get(), "the PluginZyd on SyncZyd's object"); }

void SyncZyd::Start() {
    _audioSynchroPrecision = static_cast<float>(_audioPrecisionInMsec) / 1000.0f;
    for (const AnimationSourceZyd& entry : _animationSources)
        if (engine::Animator* animator = entry.animationSource.Get()) animator->speed = 0;
    PluginZyd& sequence = Sequence();
    // Never 0: a sequence of one frame would divide its only frame by zero.
    _animationNormalizer = static_cast<float>(std::max(1, sequence.SequenceNbOfFrames() - 1));
    newModelToken_ = sequence.OnNewModel.Subscribe([this] { SyncAnimationSources(); });
}

void SyncZyd::OnDestroy() {
    if (newModelToken_ == 0) return;
    if (PluginZyd* sequence = _sequence.Get()) sequence->OnNewModel.Unsubscribe(newModelToken_);
    newModelToken_ = 0;
}

void SyncZyd::OnValidate() {
    for (const AudioSourceZyd& entry : _audioSources) {
        if (engine::AudioSource* source = entry.audioSource.Get()) {
            source->playOnAwake = false;
            source->loop = false;
        }
    }
}

void SyncZyd::Update() { SyncAudioSources(); }

int32_t SyncZyd::SeqToClipSample(const engine::AudioSource& source, int64_t frameOffset) const {
    const engine::AudioClip* clip = LiveClip(source);
    const int64_t product = static_cast<int64_t>(clip ? clip->Frequency() : 0) * frameOffset;
    const float quotient = static_cast<float>(product) / Sequence().Framerate();
    // 2^31 is exactly representable; everything from it on saturates.
    constexpr float kLimit = 2147483648.0f;
    if (quotient >= kLimit) return std::numeric_limits<int32_t>::max();
    if (quotient < -kLimit) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(quotient);  // truncates toward zero
}

void SyncZyd::ReportMissingClip(std::size_t index, const engine::AudioSource& source) {
    if (reportedNoClip_.size() <= index) reportedNoClip_.resize(index + 1, false);
    if (reportedNoClip_[index]) return;
    reportedNoClip_[index] = true;
    engine::LogError("SyncZyd on '" + GetGameObject()->Name() + "': the audio source on '" +
                     source.GetGameObject()->Name() + "' (entry " + std::to_string(index) +
                     ") has no clip; it stays paused");
}

void SyncZyd::SyncAudioSources() {
    const PluginZyd& sequence = Sequence();
    const int32_t f = sequence.CurrentFrame();
    const bool playing = sequence.IsPlaying();
    // Without an open sequence there is no frame time to map to.
    const bool open = sequence.Framerate() > 0;
    for (std::size_t i = 0; i < _audioSources.size(); ++i) {
        const AudioSourceZyd& entry = _audioSources[i];
        engine::AudioSource* source = entry.audioSource.Get();
        if (!source) continue;
        if (!playing || !open) {
            source->Pause();
            continue;
        }
        const engine::AudioClip* clip = LiveClip(*source);
        if (!clip) {
            ReportMissingClip(i, *source);
            source->Pause();
            continue;
        }
        if (i < reportedNoClip_.size()) reportedNoClip_[i] = false;
        const int32_t s = SeqToClipSample(*source, static_cast<int64_t>(f) - entry.startOnFrame);
        if (s < 0) {  // still before startOnFrame
            source->Pause();
            continue;
        }
        const float frequency = static_cast<float>(clip->Frequency());
        if (clip->Length() * frequency <= static_cast<float>(s)) {  // at or past the clip's end
            source->Pause();
            continue;
        }
        const float drift = static_cast<float>(std::abs(s - source->TimeSamples())) / frequency;
        if (drift > _audioSynchroPrecision) source->SetTimeSamples(s);
        if (!source->IsPlaying()) source->Play();  // a paused source resumes from its position
    }
}

void SyncZyd::SyncAnimationSources() {
    const float normalized = static_cast<float>(Sequence().CurrentFrame()) / _animationNormalizer;
    for (const AnimationSourceZyd& entry : _animationSources)
        if (engine::Animator* animator = entry.animationSource.Get()) animator->Play("", -1, normalized);
}

void SyncZyd::OnGUI() {
    if (!_debugInfo) return;
    const PluginZyd& sequence = Sequence();
    engine::Gui& gui = GetWorld()->GetSystem<engine::Gui>();
    const double rate = sequence.Framerate();
    int line = 0;
    for (const AudioSourceZyd& entry : _audioSources) {
        ++line;  // empty entries keep their line
        const engine::AudioSource* source = entry.audioSource.Get();
        if (!source) continue;
        const engine::AudioClip* clip = LiveClip(*source);
        std::string drift = "--";
        if (rate > 0 && clip) {
            const double frameTime = static_cast<double>(static_cast<int64_t>(sequence.CurrentFrame()) -
                                                         entry.startOnFrame) / rate;
            drift = engine::FormatFixed(frameTime - static_cast<double>(source->TimeSamples()) / clip->Frequency(),
                                        "00.00");
        }
        gui.Label({10, 20.0f + 18.0f * static_cast<float>(line), 200, 20},
                  "Audio Sync " + engine::FormatFixed(line, "00") + ": " + drift + "sec\n");
    }
}

}  // namespace ardeno::playback
