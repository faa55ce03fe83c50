// The bounded sample queue between the frame loop and the sound device.
#include "app/window/audio_fifo.h"

#include <algorithm>

namespace ardeno::window {

AudioFifo::AudioFifo(std::size_t capacityFrames) : capacity_(std::max<std::size_t>(capacityFrames, 1)) {
    ring_.assign(capacity_ * 2, 0.0f);
}

std::size_t AudioFifo::Push(std::span<const float> interleaved) {
    std::size_t frames = interleaved.size() / 2;
    std::size_t dropped = 0;
    // Of a push longer than the whole queue only its newest part can stay.
    if (frames > capacity_) {
        dropped += frames - capacity_;
        interleaved = interleaved.subspan((frames - capacity_) * 2);
        frames = capacity_;
    }
    if (size_ + frames > capacity_) {
        const std::size_t over = size_ + frames - capacity_;
        head_ = (head_ + over) % capacity_;
        size_ -= over;
        dropped += over;
    }
    std::size_t tail = (head_ + size_) % capacity_;
    for (std::size_t i = 0; i < frames; ++i) {
        ring_[tail * 2] = interleaved[i * 2];
        ring_[tail * 2 + 1] = interleaved[i * 2 + 1];
        tail = tail + 1 == capacity_ ? 0 : tail + 1;
    }
    size_ += frames;
    return dropped;
}

std::size_t AudioFifo::Pull(std::span<float> out) {
    const std::size_t wanted = out.size() / 2;
    const std::size_t taken = std::min(wanted, size_);
    for (std::size_t i = 0; i < taken; ++i) {
        out[i * 2] = ring_[head_ * 2];
        out[i * 2 + 1] = ring_[head_ * 2 + 1];
        head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
    }
    size_ -= taken;
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(taken * 2), out.end(), 0.0f);
    return taken;
}

}  // namespace ardeno::window
