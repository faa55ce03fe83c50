// Sound on its way from the frame loop to the sound device: a bounded queue of
// 48 kHz stereo float samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ardeno::window {

// The frame loop pushes each frame's mix; the device pulls what it plays. The queue
// holds at most `capacity` stereo frames: what would wait longer is dropped from the
// oldest end, so that the sound never lags the pictures by more than the queue's
// length however the two clocks drift; a queue that runs dry plays silence. Not
// thread-safe by itself (the sound device locks around it). Allocates only when made.
class AudioFifo {
public:
    explicit AudioFifo(std::size_t capacityFrames);

    // Appends interleaved stereo samples (an odd count loses its last sample).
    // Returns how many stereo frames were dropped to stay within the capacity.
    std::size_t Push(std::span<const float> interleaved);
    // Fills out (interleaved stereo) from the oldest end, silence where the queue has
    // nothing. Returns how many stereo frames came from the queue.
    std::size_t Pull(std::span<float> out);

    std::size_t Queued() const { return size_; }  // stereo frames
    std::size_t Capacity() const { return capacity_; }

private:
    std::vector<float> ring_;  // capacity_ stereo frames
    std::size_t capacity_;
    std::size_t head_ = 0;  // oldest frame
    std::size_t size_ = 0;
};

}  // namespace ardeno::window
