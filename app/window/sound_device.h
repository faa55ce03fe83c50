// The engine's sound mix played on the sound device through SDL audio.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/window/audio_fifo.h"
#include "platform/engine/audio/audio_sink.h"

namespace ardeno::window {

// An audio sink for the engine's mixer (world.GetSystem<engine::AudioMixer>().AddSink).
// Each frame's mix goes into a bounded queue that SDL's audio thread plays from, so
// a sound is heard at most LatencyBound() after the frame that made it ends: the
// device's own buffer plus the queue, which keeps the newest samples. The device
// stays paused until the first samples come, so it starts in step with the frames.
class SoundDevice : public engine::AudioSink {
public:
    // Opens the default output (or SDL_AUDIODRIVER's, e.g. "dummy") at 48 kHz stereo
    // float with a small device buffer. latencyBound: seconds a sound may wait at
    // most; a frame's mix longer than that (a slow frame rate) is always kept whole,
    // so the bound is then one frame plus the device's buffer. Null, with one sentence
    // on why in *error, when there is no sound device.
    static std::unique_ptr<SoundDevice> Open(double latencyBound, double framesPerSecond, std::string* error);
    ~SoundDevice() override;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Main thread, once a frame (from the mixer).
    void OnAudio(std::span<const float> interleavedStereo) override;

    // Seconds from the end of a frame until its last sample is heard, at most.
    double LatencyBound() const;
    // Seconds of sound queued now (besides the device's buffer).
    double QueuedSeconds() const;
    int DeviceBufferFrames() const { return bufferFrames_; }
    std::int64_t FramesDropped() const { return dropped_; }
    // Stereo frames the device took from the queue, and the silence it got instead.
    std::int64_t FramesPlayed() const;
    std::int64_t FramesStarved() const;
    const std::string& DriverName() const { return driver_; }

private:
    SoundDevice(std::size_t queueFrames) : fifo_(queueFrames) {}
    static void Callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    AudioFifo fifo_;
    int bufferFrames_ = 0;
    std::string driver_;
    bool started_ = false;
    std::int64_t dropped_ = 0;
    std::int64_t played_ = 0;   // written by the audio thread under the device lock
    std::int64_t starved_ = 0;
};

}  // namespace ardeno::window
