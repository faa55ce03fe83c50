// SDL audio output fed from a bounded queue.
#include "app/window/sound_device.h"
#include "app/window/sdl_log.h"

#include <algorithm>
#include <cmath>

namespace ardeno::window {

namespace {
// About 5 ms of device buffer: small enough for the latency bound, large enough
// that SDL's audio thread is not woken too often.
constexpr int kDeviceBufferFrames = 256;
}  // namespace

std::unique_ptr<SoundDevice> SoundDevice::Open(double latencyBound, double framesPerSecond, std::string* error) {
    std::string local;
    if (!error) error = &local;
    RouteSdlLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = std::string("no sound: SDL audio does not start (") + SDL_GetError() + ")";
        return nullptr;
    }
    const double fps = framesPerSecond > 0 ? framesPerSecond : 60.0;
    const double frameSeconds = 1.0 / fps;
    const double deviceSeconds = static_cast<double>(kDeviceBufferFrames) / engine::kMixSampleRate;
    // The queue must take a whole frame's mix with some room for an uneven frame.
    const double queueSeconds = std::max(latencyBound - deviceSeconds, frameSeconds * 1.25);
    const auto queueFrames = static_cast<std::size_t>(std::ceil(queueSeconds * engine::kMixSampleRate));
    std::unique_ptr<SoundDevice> d(new SoundDevice(queueFrames));

    SDL_AudioSpec want{};
    want.freq = engine::kMixSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = engine::kMixChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = &SoundDevice::Callback;
    want.userdata = d.get();
    SDL_AudioSpec have{};
    // SDL converts to what the device takes; the buffer size may differ too.
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (d->device_ == 0) {
        *error = std::string("no sound device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    d->bufferFrames_ = have.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    d->driver_ = driver ? driver : "?";
    return d;
}

SoundDevice::~SoundDevice() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SoundDevice::Callback(void* self, Uint8* stream, int bytes) {
    auto* d = static_cast<SoundDevice*>(self);
    std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    const std::size_t taken = d->fifo_.Pull(out);
    d->played_ += static_cast<std::int64_t>(taken);
    d->starved_ += static_cast<std::int64_t>(out.size() / 2 - taken);
}

void SoundDevice::OnAudio(std::span<const float> interleavedStereo) {
    if (interleavedStereo.empty()) return;
    SDL_LockAudioDevice(device_);
    dropped_ += static_cast<std::int64_t>(fifo_.Push(interleavedStereo));
    SDL_UnlockAudioDevice(device_);
    if (!started_) {
        started_ = true;
        SDL_PauseAudioDevice(device_, 0);
    }
}

double SoundDevice::LatencyBound() const {
    return static_cast<double>(fifo_.Capacity() + static_cast<std::size_t>(bufferFrames_)) / engine::kMixSampleRate;
}

double SoundDevice::QueuedSeconds() const {
    SDL_LockAudioDevice(device_);
    const std::size_t queued = fifo_.Queued();
    SDL_UnlockAudioDevice(device_);
    return static_cast<double>(queued) / engine::kMixSampleRate;
}

std::int64_t SoundDevice::FramesPlayed() const {
    SDL_LockAudioDevice(device_);
    const std::int64_t n = played_;
    SDL_UnlockAudioDevice(device_);
    return n;
}

std::int64_t SoundDevice::FramesStarved() const {
    SDL_LockAudioDevice(device_);
    const std::int64_t n = starved_;
    SDL_UnlockAudioDevice(device_);
    return n;
}

}  // namespace ardeno::window
