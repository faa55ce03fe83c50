// The last stage of the sound mix: a peak limiter, so that however many sources
// sound at once the mix never passes its ceiling (a phone's output would clip).
#pragma once

#include <span>

namespace engine {

// Gain is taken down at once to what keeps the louder side of a stereo sample at
// the ceiling, and recovers towards 1 with the release time constant; below the
// ceiling (with the gain recovered) samples pass unchanged; a sample that is not
// a number (a broken source) is silenced, with one warning. The ceiling sits
// 2 dB under full scale, so that the peaks between samples, which a player's
// converter rebuilds, stay under -1 dBTP too.
class AudioLimiter {
public:
    static constexpr float kDefaultCeiling = 0.7943282f;  // -2 dBFS
    explicit AudioLimiter(float ceiling = kDefaultCeiling, float releaseSeconds = 0.15f, int sampleRate = 48000);

    // Limits interleaved stereo samples in place.
    void Process(std::span<float> interleavedStereo);
    float Gain() const { return gain_; }
    float Ceiling() const { return ceiling_; }

private:
    float ceiling_;
    float recover_;  // per-sample step of the gain back towards 1
    float gain_ = 1;
    bool warned_ = false;  // once per limiter: a broken source gives many
};

}  // namespace engine
