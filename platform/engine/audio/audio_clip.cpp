// Clip creation and reading sound files through libsndfile.
#include "platform/engine/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/engine/core/log.h"

namespace engine {

namespace {

// Keeps sample frames, channels and their product well inside int and memory.
constexpr std::int64_t kMaxValues = std::int64_t{1} << 30;
constexpr int kMaxChannels = 256;
// Larger files are refused before they are read into memory.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{4} << 30;

std::shared_ptr<AudioClip> Reject(const std::string& name, const std::string& why) {
    LogError("AudioClip: cannot read '" + name + "': " + why);
    return nullptr;
}

// libsndfile reads from the bytes through these calls.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    sf_count_t at = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(m->bytes.size());
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : size + offset;
    m->at = std::clamp<sf_count_t>(to, 0, size);
    return m->at;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(m->bytes.size());
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - m->at);
    if (n > 0) std::memcpy(out, m->bytes.data() + m->at, static_cast<std::size_t>(n));
    m->at += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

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

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Reject(path, "the file cannot be opened");
    const std::streamoff size = in.tellg();
    if (size < 0) return Reject(path, "the file's size cannot be read");
    if (static_cast<std::uint64_t>(size) > kMaxFileBytes) return Reject(path, "the file is larger than 4 GiB");
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return Reject(path, "the file cannot be read");
    std::string name = path;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    auto clip = FromBytes(bytes, path);
    if (clip) clip->SetName(name);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (bytes.empty()) return Reject(name, "the file is empty");
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file) return Reject(name, sf_strerror(nullptr));
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    if (info.channels <= 0 || info.channels > kMaxChannels)
        return Reject(name, "channel count " + std::to_string(info.channels));
    if (info.samplerate <= 0) return Reject(name, "sample rate " + std::to_string(info.samplerate));
    if (info.frames <= 0) return Reject(name, "no samples");
    if (info.frames > kMaxValues / info.channels) return Reject(name, "too many samples");
    std::vector<float> out(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, out.data(), info.frames);
    if (read != info.frames)
        return Reject(name, "truncated: " + std::to_string(info.frames) + " sample frames announced, " +
                                std::to_string(read) + " present");
    return std::make_shared<AudioClip>(name, static_cast<int>(info.frames), info.channels, info.samplerate,
                                       std::move(out));
}

}  // namespace engine
