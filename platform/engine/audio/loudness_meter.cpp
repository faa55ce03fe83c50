// EBU R128 loudness of the mix through libebur128 (see loudness_meter.h).
#include "platform/engine/audio/loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/core/log.h"

namespace engine {

// Feeds interleaved samples to a libebur128 meter and keeps beside it what the meter does not
// hold: the clipped count, the length, and the loudest momentary and short-term readings. OnAudio
// cuts the sound into steps of a tenth of a second and updates the two maxima at the end of each;
// Figures reads the remaining values from the meter on request and changes nothing. A null meter
// means nothing can be measured: sound is then dropped and the figures stay unmeasured.
struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
    int channels = 0;
    int rate = 0;
    std::int64_t frames = 0;
    std::int64_t clipped = 0;
    double maxMomentary = -std::numeric_limits<double>::infinity();
    double maxShortTerm = -std::numeric_limits<double>::infinity();
    std::int64_t sinceWindow = 0;  // frames since the last momentary/short-term reading
};

LoudnessMeter::LoudnessMeter(int sampleRate, int channels) : state_(std::make_unique<State>()) {
    // Returning here leaves the meter null and the rate 0, which OnAudio and Figures both check,
    // so a refused format still gives a usable object.
    if (sampleRate <= 0 || channels <= 0 || channels > 8) {
        LogError("LoudnessMeter: " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                 " Hz cannot be measured");
        return;
    }
    // The modes must be asked for now: libebur128 refuses a later reading whose mode was not set
    // at init.
    state_->meter = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate),
                                 EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S | EBUR128_MODE_M |
                                     EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
    if (!state_->meter) LogError("LoudnessMeter: the meter could not be made");
    state_->channels = channels;
    state_->rate = sampleRate;
}

LoudnessMeter::~LoudnessMeter() {
    if (state_->meter) ebur128_destroy(&state_->meter);
}

void LoudnessMeter::OnAudio(std::span<const float> samples) {
    State& s = *state_;
    if (!s.meter || samples.empty()) return;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(s.channels);
    // Written as a negated comparison so that NaN is counted too, along with samples at exactly
    // 1.0.
    for (float v : samples)
        if (!(std::fabs(v) < 1.0f)) ++s.clipped;
    // Momentary and short-term loudness are read every 100 ms of sound, so their
    // maxima are those of the sound however the frames cut it.
    const std::size_t step = static_cast<std::size_t>(std::max(1, s.rate / 10));
    std::size_t done = 0;
    while (done < frames) {
        // Takes no more than what completes the current step, and sinceWindow carries the rest
        // into the next call. At 48 kHz a step is 4800 frames: a block of 6000 is fed as 4800, a
        // reading, then 1200, so the next reading comes after 3600 more.
        const std::size_t take = std::min<std::size_t>(frames - done, step - static_cast<std::size_t>(s.sinceWindow));
        ebur128_add_frames_float(s.meter, samples.data() + done * static_cast<std::size_t>(s.channels), take);
        done += take;
        s.sinceWindow += static_cast<std::int64_t>(take);
        if (s.sinceWindow >= static_cast<std::int64_t>(step)) {
            s.sinceWindow = 0;
            double m = 0, st = 0;
            // A window not yet full of sound (the first 400 ms, 3 s) reads lower
            // than it will; no harm for a maximum.
            if (ebur128_loudness_momentary(s.meter, &m) == EBUR128_SUCCESS && std::isfinite(m))
                s.maxMomentary = std::max(s.maxMomentary, m);
            if (ebur128_loudness_shortterm(s.meter, &st) == EBUR128_SUCCESS && std::isfinite(st))
                s.maxShortTerm = std::max(s.maxShortTerm, st);
        }
    }
    s.frames += static_cast<std::int64_t>(frames);
}

LoudnessFigures LoudnessMeter::Figures() const {
    const State& s = *state_;
    const double none = -std::numeric_limits<double>::infinity();
    LoudnessFigures f;
    f.integratedLufs = f.truePeakDbtp = f.samplePeakDbfs = none;
    f.maxMomentaryLufs = s.maxMomentary;
    f.maxShortTermLufs = s.maxShortTerm;
    f.clippedSamples = s.clipped;
    // The rate is 0 when the constructor refused the format.
    f.seconds = s.rate > 0 ? static_cast<double>(s.frames) / s.rate : 0;
    if (!s.meter) return f;
    double lufs = 0;
    // Sound that never passes the gate gives minus infinity here, so only a finite value counts as
    // measured.
    if (ebur128_loudness_global(s.meter, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs)) {
        f.measured = true;
        f.integratedLufs = lufs;
    }
    double range = 0;
    if (ebur128_loudness_range(s.meter, &range) == EBUR128_SUCCESS && std::isfinite(range)) f.loudnessRangeLu = range;
    double truePeak = 0, samplePeak = 0;
    for (int c = 0; c < s.channels; ++c) {
        double p = 0;
        if (ebur128_true_peak(s.meter, static_cast<unsigned>(c), &p) == EBUR128_SUCCESS) truePeak = std::max(truePeak, p);
        if (ebur128_sample_peak(s.meter, static_cast<unsigned>(c), &p) == EBUR128_SUCCESS)
            samplePeak = std::max(samplePeak, p);
    }
    // Peaks are linear amplitudes, the highest over the channels: 0.5 gives about -6.02 dB. With
    // pure silence the level stays at minus infinity.
    if (truePeak > 0) f.truePeakDbtp = 20 * std::log10(truePeak);
    if (samplePeak > 0) f.samplePeakDbfs = 20 * std::log10(samplePeak);
    return f;
}

}  // namespace engine
