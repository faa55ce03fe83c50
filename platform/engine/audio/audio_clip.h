// Audio clips: sample data with a frequency and a channel count, read from WAV
// files or made from samples in code.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/core/object.h"

namespace engine {

class AudioClip : public Object {
public:
    // A silent clip of samples sample frames (per channel). Null, with an error
    // line, when a count is not positive or the data would not fit in memory.
    static std::shared_ptr<AudioClip> Create(const std::string& name, int samples, int channels, int frequency);

    // Reads a RIFF WAVE file: PCM of 8 (unsigned), 16, 24 or 32 bits, or IEEE float
    // of 32 or 64 bits, plain or in the extensible format, any channel count.
    // The input is untrusted: every size in it is checked against the file before
    // anything is allocated. A malformed or truncated file gives null and one
    // error line naming the file and the fault. The clip is named after the file.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path);
    // The same from bytes in memory; name is used in the clip and in error lines.
    static std::shared_ptr<AudioClip> FromWavBytes(std::span<const std::uint8_t> bytes, const std::string& name);

    int Frequency() const { return frequency_; }  // sample frames per second
    int Channels() const { return channels_; }
    int Samples() const { return samples_; }      // sample frames, per channel
    // Length in seconds: Samples() / Frequency().
    float Length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0; }

    // Interleaved samples in [-1, 1], Samples() * Channels() of them; empty once
    // the clip was destroyed.
    std::span<const float> Data() const { return data_; }
    // Copies interleaved samples in, starting at sample frame offsetSamples; what
    // does not fit before the clip's end is dropped. False (with an error line)
    // for an offset outside the clip.
    bool SetData(std::span<const float> interleaved, int offsetSamples);

    AudioClip(std::string name, int samples, int channels, int frequency, std::vector<float> data);

protected:
    void OnDestroyed() override;

private:
    int samples_;
    int channels_;
    int frequency_;
    std::vector<float> data_;
};

}  // namespace engine
