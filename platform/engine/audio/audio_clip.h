// Audio clips: sample data with a frequency and a channel count, read from sound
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

    // Reads a sound file through libsndfile: WAV (PCM of 8 to 32 bits, float),
    // FLAC, Ogg Vorbis and the library's other formats, any channel count, as
    // floats in [-1, 1]. The input is untrusted: its announced channel count (1 to
    // 256), rate and length are checked before anything is allocated (at most 2^30
    // samples over all channels, files up to 4 GiB). A malformed or unreadable file
    // gives null and one error line naming the file and the fault; a damaged one
    // that the library reads around (cut short, a partial last frame) gives the
    // whole sample frames it holds. The clip is named after the file, without its
    // extension.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    // The same from bytes in memory; name is used in the clip and in error lines.
    static std::shared_ptr<AudioClip> FromBytes(std::span<const std::uint8_t> bytes, const std::string& name);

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
