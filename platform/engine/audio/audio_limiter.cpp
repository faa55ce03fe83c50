// The mix's peak limiter (see audio_limiter.h).
#include "platform/engine/audio/audio_limiter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/log.h"

namespace engine {

// Turns the release time into a per-sample step, then scales both sides of each stereo pair by one
// running gain, which carries over from one Process call to the next.
AudioLimiter::AudioLimiter(float ceiling, float releaseSeconds, int sampleRate) {
    // Negated so that NaN also gets the default.
    if (!(ceiling > 0 && ceiling <= 1)) {
        LogWarning("AudioLimiter: ceiling " + std::to_string(ceiling) + " outside (0, 1]; using -2 dBFS");
        ceiling = kDefaultCeiling;
    }
    if (!(releaseSeconds > 0) || sampleRate <= 0) {
        LogWarning("AudioLimiter: release " + std::to_string(releaseSeconds) + " s at " + std::to_string(sampleRate) +
                     " Hz is no time; using 0.15 s at 48 kHz");
        releaseSeconds = 0.15f;
        sampleRate = 48000;
    }
    ceiling_ = ceiling;
    // 0.15 s at 48 kHz is 7200 samples, a step of about 0.000139; after 7200 steps about 37% of
    // the gap to 1 is left.
    recover_ = 1 - std::exp(-1.0f / (releaseSeconds * static_cast<float>(sampleRate)));
}

void AudioLimiter::Process(std::span<float> s) {
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        // Recovers before the peak check, so this step cannot lift the pair over the ceiling.
        gain_ += (1 - gain_) * recover_;
        if (!std::isfinite(s[i]) || !std::isfinite(s[i + 1])) {
            // A broken source must not turn the whole mix into noise; drop the sample.
            if (!warned_) LogWarning("AudioLimiter: a sample of the mix is not a number; silenced");
            warned_ = true;
            s[i] = s[i + 1] = 0;
            continue;
        }
        const float peak = std::max(std::fabs(s[i]), std::fabs(s[i + 1]));
        // At ceiling 0.8 and gain 1, a peak of 1.6 sets the gain to 0.5.
        if (peak * gain_ > ceiling_) gain_ = ceiling_ / peak;
        s[i] *= gain_;
        s[i + 1] *= gain_;
    }
}

}  // namespace engine
