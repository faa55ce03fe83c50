// The audio pass of the frame: advances every playing source's clock and tells
// listeners what sounded, so that, for example, a recorder can write it to a file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_limiter.h"
#include "platform/engine/audio/audio_mixdown.h"
#include "platform/engine/audio/audio_sink.h"
#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/object.h"

namespace engine {

class AudioSource;
class World;

// One stretch of a clip that a source played during the frame. Clip samples
// [startSample, startSample + sampleCount) sounded (or, with negative pitch, the
// same stretch backwards from startSample + sampleCount); sampleCount is the
// frame time × |pitch| × frequency, fractional. A looping source that wraps
// gives two stretches.
struct AudioMixSegment {
    const AudioSource* source = nullptr;  // valid during the listener call only
    std::shared_ptr<AudioClip> clip;
    double startSample = 0;
    double sampleCount = 0;
    float volume = 1;
    float pitch = 1;
    float spatialBlend = 0;
};

struct AudioMixFrame {
    std::int64_t frameCount = 0;  // the world frame whose start the pass ran in
    float deltaTime = 0;          // game time the frame covered, in seconds
    std::vector<AudioMixSegment> segments;  // in the order the sources were created
};

class AudioMixListener {
public:
    virtual ~AudioMixListener() = default;
    // Once per frame, also when nothing played (an empty list is silence).
    virtual void OnAudioMix(const AudioMixFrame& frame) = 0;
};

// An engine system; reach it with world.GetSystem<AudioMixer>(). It runs at the
// start of the frame, before any component hook: the frame's game time has just
// advanced, and every source's position then covers exactly the game time since
// it started, whichever component started it and in which phase.
class AudioMixer : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::AudioClock; }
    explicit AudioMixer(World& world);

    // Listeners are held weakly; one that goes away is dropped.
    void AddListener(const std::shared_ptr<AudioMixListener>& listener);
    void RemoveListener(const std::shared_ptr<AudioMixListener>& listener);

    // Sinks receive the frame's sound mix (see audio_mixdown.h), listened from the
    // object tagged "MainCamera", through the limiter (audio_limiter.h), so that no
    // sink is given a sample beyond -2 dBFS; without sinks nothing is mixed. Held
    // strongly, in the order added.
    void AddSink(std::shared_ptr<AudioSink> sink);
    void RemoveSink(const std::shared_ptr<AudioSink>& sink);

    void OnFrameBegin(World& world) override;

    // Called by AudioSource when it wakes.
    void Register(AudioSource& source);

private:
    void Advance(AudioSource& source, float dt, AudioMixFrame& frame);
    std::vector<Ref<AudioSource>> sources_;
    std::vector<std::weak_ptr<AudioMixListener>> listeners_;
    std::vector<std::shared_ptr<AudioSink>> sinks_;
    AudioMixdown mixdown_;
    AudioLimiter limiter_;
    std::vector<float> mix_;
};

}  // namespace engine
