// The sound mix: every stretch of clip the frame's sources played, resampled and
// summed into 48 kHz stereo float, frame by frame on game time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/audio/audio_sink.h"
#include "platform/engine/math/math.h"

namespace engine {

struct AudioMixFrame;

// Output sample k stands for game time k / 48000 since the mix started; a frame
// covering game time [t0, t1) gives the samples with k / 48000 in that span, so
// after any frames the mix holds exactly ceil(t × 48000) samples of t seconds of
// game time, whatever the frame rate. A sample takes each source's clip at the
// position its clock had at that time (linear interpolation between the clip's
// samples), × volume (clamped to 0..1) × the spatial gain: 1 for a 2D source
// (spatialBlend 0), else mixed towards 1 / max(1, distance to the listener) by the
// blend (clamped to 0..1). A mono clip sounds on both sides; of more channels the
// first two are left and right.
class AudioMixdown {
public:
    // Appends the frame's samples to out (cleared first). listener is the position
    // the distances are measured from (the main camera), or null: 2D for everyone.
    void Mix(const AudioMixFrame& frame, const Vector3* listener, std::vector<float>& out);
    // Moves the clock without mixing (frames nobody listens to).
    void Skip(float deltaTime);
    std::int64_t SamplesWritten() const { return written_; }

private:
    std::int64_t Advance(float deltaTime);
    double time_ = 0;           // game time mixed so far, summed in double
    std::int64_t written_ = 0;  // samples given out so far
};

}  // namespace engine
