// Audio sinks: whatever takes the engine's sound mix, 48 kHz stereo float (a WAV
// file, a video's sound track, later the sound device).
#pragma once

#include <cstdint>
#include <span>

namespace engine {

inline constexpr int kMixSampleRate = 48000;
inline constexpr int kMixChannels = 2;

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // The sound of one frame: interleaved left, right samples, nominally in [-1, 1]
    // (a loud mix may exceed it; a sink clips as its format needs). Called on the
    // main thread once per frame, also with no samples for a frame without time.
    virtual void OnAudio(std::span<const float> interleavedStereo) = 0;
};

}  // namespace engine
