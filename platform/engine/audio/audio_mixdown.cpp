// Resampling and summing the frame's clip stretches.
#include "platform/engine/audio/audio_mixdown.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/game_object.h"

namespace engine {

namespace {

// The first output sample at or after time t.
std::int64_t SampleAt(double t) { return static_cast<std::int64_t>(std::ceil(t * kMixSampleRate - 1e-9)); }

}  // namespace

std::int64_t AudioMixdown::Advance(float deltaTime) {
    time_ += std::max(0.0, static_cast<double>(deltaTime));
    const std::int64_t end = std::max(written_, SampleAt(time_));
    return end;
}

void AudioMixdown::Skip(float deltaTime) { written_ = Advance(deltaTime); }

void AudioMixdown::Mix(const AudioMixFrame& frame, const Vector3* listener, std::vector<float>& out) {
    const double frameStart = time_;
    const std::int64_t first = written_;
    const std::int64_t end = Advance(frame.deltaTime);
    const double frameEnd = time_;
    out.assign(static_cast<std::size_t>(end - first) * kMixChannels, 0.0f);
    written_ = end;

    const auto& segments = frame.segments;
    for (std::size_t i = 0; i < segments.size();) {
        // A source's stretches come together, in playing order.
        const AudioSource* source = segments[i].source;
        std::size_t j = i;
        while (j < segments.size() && segments[j].source == source) ++j;
        float spatial = 1;
        const float blend = std::clamp(segments[i].spatialBlend, 0.0f, 1.0f);
        if (blend > 0 && listener && source && source->GetTransform()) {
            const float distance = glm::length(source->GetTransform()->Position() - *listener);
            spatial = (1 - blend) + blend / std::max(1.0f, distance);
        }
        const bool stillPlaying = source && source->IsPlaying();
        double offset = frameStart;
        for (std::size_t k = i; k < j; ++k) {
            const AudioMixSegment& seg = segments[k];
            const AudioClip& clip = *seg.clip;
            const auto data = clip.Data();
            const int channels = clip.Channels();
            const int samples = clip.Samples();
            if (data.empty() || samples <= 0 || channels <= 0) continue;
            const double rate = std::abs(static_cast<double>(seg.pitch)) * clip.Frequency();  // clip samples per second
            if (!(rate > 0)) continue;
            const double segStart = offset;
            double segEnd = offset + seg.sampleCount / rate;
            // The last stretch of a source that plays on reaches the frame's end
            // exactly, whatever rounding the clock's sums left.
            if (k + 1 == j && stillPlaying) segEnd = frameEnd;
            offset = segEnd;
            const std::int64_t k0 = std::max(first, SampleAt(segStart));
            const std::int64_t k1 = std::min(end, SampleAt(segEnd));
            const float gain = std::clamp(seg.volume, 0.0f, 1.0f) * spatial;
            if (gain == 0) continue;
            const bool forward = seg.pitch > 0;
            const int right = channels > 1 ? 1 : 0;
            for (std::int64_t s = k0; s < k1; ++s) {
                const double since = static_cast<double>(s) / kMixSampleRate - segStart;
                double pos = forward ? seg.startSample + since * rate : seg.startSample + seg.sampleCount - since * rate;
                pos = std::clamp(pos, 0.0, static_cast<double>(samples - 1));
                const auto a = static_cast<std::size_t>(pos);
                const std::size_t b = std::min(a + 1, static_cast<std::size_t>(samples - 1));
                const auto f = static_cast<float>(pos - static_cast<double>(a));
                const std::size_t ca = a * static_cast<std::size_t>(channels);
                const std::size_t cb = b * static_cast<std::size_t>(channels);
                const float l = data[ca] + (data[cb] - data[ca]) * f;
                const float r = data[ca + right] + (data[cb + right] - data[ca + right]) * f;
                float* o = &out[static_cast<std::size_t>(s - first) * kMixChannels];
                o[0] += l * gain;
                o[1] += r * gain;
            }
        }
        i = j;
    }
}

}  // namespace engine
