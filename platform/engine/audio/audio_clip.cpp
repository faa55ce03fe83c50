// Clip creation and the WAV reader.
//
// The reader is written here rather than taken from a library: none of the
// project's dependencies reads WAV, and the format needs only a chunk walk and
// four sample conversions, each bounded by the checks below.
#include "platform/engine/audio/audio_clip.h"

#include <cstring>
#include <fstream>
#include <limits>

#include "platform/engine/core/log.h"

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Keeps sample frames, channels and their product well inside int and memory.
constexpr std::int64_t kMaxValues = std::int64_t{1} << 30;
constexpr int kMaxChannels = 256;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::shared_ptr<AudioClip> Reject(const std::string& name, const std::string& why) {
    LogError("AudioClip: cannot read WAV '" + name + "': " + why);
    return nullptr;
}

float Convert(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            const std::uint32_t u = U32(p);
            float f;
            std::memcpy(&f, &u, sizeof f);
            return f;
        }
        const std::uint64_t u = static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, sizeof d);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) / 2147483648.0);
    }
}

}  // namespace

AudioClip::AudioClip(std::string name, int samples, int channels, int frequency, std::vector<float> data)
    : Object(std::move(name)), samples_(samples), channels_(channels), frequency_(frequency), data_(std::move(data)) {}

void AudioClip::OnDestroyed() {
    data_.clear();
    data_.shrink_to_fit();
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int samples, int channels, int frequency) {
    if (samples <= 0 || channels <= 0 || frequency <= 0) {
        LogError("AudioClip.Create '" + name + "': samples, channels and frequency must be positive (got " +
                 std::to_string(samples) + ", " + std::to_string(channels) + ", " + std::to_string(frequency) + ")");
        return nullptr;
    }
    if (channels > kMaxChannels || static_cast<std::int64_t>(samples) * channels > kMaxValues) {
        LogError("AudioClip.Create '" + name + "': " + std::to_string(samples) + " samples of " +
                 std::to_string(channels) + " channels is too large");
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, samples, channels, frequency,
                                       std::vector<float>(static_cast<size_t>(samples) * channels, 0.0f));
}

bool AudioClip::SetData(std::span<const float> interleaved, int offsetSamples) {
    if (offsetSamples < 0 || offsetSamples >= samples_ || data_.empty()) {
        LogError("AudioClip.SetData '" + Name() + "': offset " + std::to_string(offsetSamples) +
                 " lies outside the clip's " + std::to_string(samples_) + " samples");
        return false;
    }
    const size_t start = static_cast<size_t>(offsetSamples) * channels_;
    const size_t count = std::min(interleaved.size(), data_.size() - start);
    std::copy_n(interleaved.begin(), count, data_.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Reject(path, "the file cannot be opened");
    const std::streamoff size = in.tellg();
    if (size < 0) return Reject(path, "the file's size cannot be read");
    // RIFF sizes are 32-bit: a valid WAV is never larger than 4 GiB + 8 bytes.
    if (size > static_cast<std::streamoff>(std::numeric_limits<std::uint32_t>::max()) + 8)
        return Reject(path, "the file is larger than a WAV file can be");
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return Reject(path, "the file cannot be read");
    std::string name = path;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    auto clip = FromWavBytes(bytes, path);
    if (clip) clip->SetName(name);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWavBytes(std::span<const std::uint8_t> bytes, const std::string& name) {
    const size_t size = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (size < 12) return Reject(name, "too short for a RIFF header");
    if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return Reject(name, "not a RIFF WAVE file");
    const std::uint64_t riffEnd = std::uint64_t{U32(b + 4)} + 8;
    if (riffEnd > size) return Reject(name, "truncated: the RIFF header announces " + std::to_string(riffEnd) +
                                                " bytes, the file has " + std::to_string(size));

    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t frequency = 0;
    const std::uint8_t* data = nullptr;
    std::uint64_t dataSize = 0;
    bool haveData = false;

    std::uint64_t pos = 12;
    while (pos + 8 <= riffEnd) {
        const std::uint8_t* chunk = b + pos;
        const std::uint64_t chunkSize = U32(chunk + 4);
        const std::uint64_t body = pos + 8;
        if (chunkSize > riffEnd - body)
            return Reject(name, "truncated: chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                                    "' announces " + std::to_string(chunkSize) + " bytes, " +
                                    std::to_string(riffEnd - body) + " remain");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFormat) return Reject(name, "two format chunks");
            if (chunkSize < 16)
                return Reject(name, "format chunk of " + std::to_string(chunkSize) + " bytes (needs 16)");
            const std::uint8_t* f = b + body;
            format = U16(f);
            channels = U16(f + 2);
            frequency = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (format == kFormatExtensible) {
                if (chunkSize < 40) return Reject(name, "extensible format chunk of " + std::to_string(chunkSize) +
                                                           " bytes (needs 40)");
                format = U16(f + 24);  // the sub-format GUID starts with the plain format code
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (haveData) return Reject(name, "two data chunks");
            data = b + body;
            dataSize = chunkSize;
            haveData = true;
        }
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) return Reject(name, "no format chunk");
    if (!haveData) return Reject(name, "no data chunk");

    const bool isFloat = format == kFormatFloat;
    if (format != kFormatPcm && !isFloat) return Reject(name, "unsupported format code " + std::to_string(format));
    if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return Reject(name, "unsupported " + std::string(isFloat ? "float" : "PCM") + " sample size of " +
                                std::to_string(bits) + " bits");
    if (channels == 0 || channels > kMaxChannels) return Reject(name, "channel count " + std::to_string(channels));
    if (frequency == 0 || frequency > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return Reject(name, "sample rate " + std::to_string(frequency));
    const int bytesPerSample = bits / 8;
    if (blockAlign != channels * bytesPerSample)
        return Reject(name, "block size " + std::to_string(blockAlign) + " does not match " +
                                std::to_string(channels) + " channels of " + std::to_string(bits) + " bits");
    if (dataSize % blockAlign != 0) return Reject(name, "truncated: the data ends inside a sample frame");
    const std::uint64_t frames = dataSize / blockAlign;
    if (frames == 0) return Reject(name, "no samples");
    if (frames * channels > static_cast<std::uint64_t>(kMaxValues)) return Reject(name, "too many samples");

    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < out.size(); ++i) out[i] = Convert(data + i * bytesPerSample, bits, isFloat);
    return std::make_shared<AudioClip>(name, static_cast<int>(frames), channels, static_cast<int>(frequency),
                                       std::move(out));
}

}  // namespace engine
