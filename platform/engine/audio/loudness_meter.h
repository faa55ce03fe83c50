// The loudness of the sound mix as a listener hears it, by EBU R128 (libebur128):
// what a run reports, and what the mix is set to meet (-16 LUFS integrated, true
// peaks under -1 dBTP).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/engine/audio/audio_sink.h"

namespace engine {

struct LoudnessFigures {
    bool measured = false;        // false: nothing above the meter's gate was heard
    double integratedLufs = 0;    // gated programme loudness
    double loudnessRangeLu = 0;   // spread of the short-term loudness
    double truePeakDbtp = 0;      // the highest peak between samples, either side
    double samplePeakDbfs = 0;    // the highest sample, either side
    double maxMomentaryLufs = 0;  // the loudest 400 ms
    double maxShortTermLufs = 0;  // the loudest 3 s
    std::int64_t clippedSamples = 0;  // samples at or beyond full scale
    double seconds = 0;
};

// An audio sink for the mixer (48 kHz stereo), or fed directly; figures at any time.
// A silent or too short sound has no loudness: measured is false, the levels -inf.
class LoudnessMeter : public AudioSink {
public:
    explicit LoudnessMeter(int sampleRate = kMixSampleRate, int channels = kMixChannels);
    ~LoudnessMeter() override;
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    void OnAudio(std::span<const float> interleaved) override;
    LoudnessFigures Figures() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
