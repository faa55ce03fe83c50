// The per-frame audio pass: clocks of playing sources and the listener hand-off.
#include "platform/engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/world.h"

namespace engine {

namespace {
// Positions within this many samples of a clip's end count as the end, so that a
// clip of n frames of length exactly matching n frame times ends on the n-th.
constexpr double kEndTolerance = 1e-3;  // as AudioSource::TimeSamples reads positions
// A frame longer than this many clip lengths is reported as that many wraps.
constexpr int kMaxWraps = 8;
}  // namespace

AudioMixer::AudioMixer(World&) {}

void AudioMixer::AddListener(const std::shared_ptr<AudioMixListener>& listener) {
    if (listener) listeners_.push_back(listener);
}

void AudioMixer::RemoveListener(const std::shared_ptr<AudioMixListener>& listener) {
    std::erase_if(listeners_, [&](const std::weak_ptr<AudioMixListener>& w) {
        auto l = w.lock();
        return !l || l == listener;
    });
}

void AudioMixer::AddSink(std::shared_ptr<AudioSink> sink) {
    if (sink) sinks_.push_back(std::move(sink));
}

void AudioMixer::RemoveSink(const std::shared_ptr<AudioSink>& sink) { std::erase(sinks_, sink); }

void AudioMixer::Register(AudioSource& source) {
    for (const auto& r : sources_)
        if (r.Get() == &source) return;
    sources_.emplace_back(&source);
}

void AudioMixer::OnFrameBegin(World& world) {
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    AudioMixFrame frame;
    frame.frameCount = world.GetTime().frameCount;
    frame.deltaTime = world.GetTime().deltaTime;
    // Sources added while listeners run join on the next frame.
    const size_t n = sources_.size();
    for (size_t i = 0; i < n; ++i)
        if (AudioSource* s = sources_[i].Get()) Advance(*s, frame.deltaTime, frame);
    if (sinks_.empty()) {
        mixdown_.Skip(frame.deltaTime);
    } else {
        const GameObject* ears = world.FindWithTag("MainCamera");
        const Vector3 at = ears ? ears->GetTransform().Position() : Vector3(0);
        mixdown_.Mix(frame, ears ? &at : nullptr, mix_);
        limiter_.Process(mix_);
        for (const auto& sink : std::vector<std::shared_ptr<AudioSink>>(sinks_)) sink->OnAudio(mix_);
    }
    std::erase_if(listeners_, [](const std::weak_ptr<AudioMixListener>& w) { return w.expired(); });
    for (auto& weak : std::vector<std::weak_ptr<AudioMixListener>>(listeners_))
        if (auto l = weak.lock()) l->OnAudioMix(frame);
}

void AudioMixer::Advance(AudioSource& s, float dt, AudioMixFrame& frame) {
    if (!s.playing_) return;
    if (!engine::IsAlive(s.clip) || s.clip->Samples() <= 0) {
        s.Stop();  // the clip went away under the source
        return;
    }
    const std::shared_ptr<AudioClip> clip = s.clip;
    const double length = clip->Samples();
    const double rate = static_cast<double>(s.pitch) * clip->Frequency();
    double remaining = std::abs(static_cast<double>(dt) * rate);
    if (!(remaining > 0)) return;  // zero or NaN pitch, or a frame without game time
    const bool forward = rate > 0;
    // A clip swapped for a shorter one while playing may leave the position past
    // its end; the next stretch then starts at the end.
    double pos = std::clamp(s.position_, 0.0, length);

    auto emit = [&](double start, double count) {
        if (count <= 0) return;
        frame.segments.push_back({&s, clip, start, count, s.volume, s.pitch, s.spatialBlend});
    };

    if (!s.loop) {
        if (forward) {
            const double to = pos + remaining;
            if (to + kEndTolerance >= length) {
                emit(pos, length - pos);
                s.Stop();
            } else {
                emit(pos, remaining);
                s.position_ = to;
            }
        } else {
            const double to = pos - remaining;
            if (to <= kEndTolerance) {
                emit(0, pos);
                s.Stop();
            } else {
                emit(to, remaining);
                s.position_ = to;
            }
        }
        return;
    }

    if (remaining > length * kMaxWraps) remaining = std::fmod(remaining, length) + length * (kMaxWraps - 1);
    while (remaining > 0) {
        if (forward) {
            const double room = length - pos;
            const double take = std::min(room, remaining);
            emit(pos, take);
            pos += take;
            remaining -= take;
            if (pos + kEndTolerance >= length) pos = 0;
        } else {
            if (pos <= kEndTolerance) pos = length;
            const double take = std::min(pos, remaining);
            emit(pos - take, take);
            pos -= take;
            remaining -= take;
        }
    }
    s.position_ = pos;
}

}  // namespace engine
