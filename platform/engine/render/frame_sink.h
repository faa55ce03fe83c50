// Frame sinks: whatever takes the screen image of every drawn frame (PNG files, a
// video file, later a window).
#pragma once

#include <cstdint>

#include "platform/engine/media/png_file.h"

namespace engine {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The frame's screen image (rows top first), its number and its game time.
    // Called on the main thread at the end of the frame; the image is valid only
    // during the call.
    virtual void OnFrame(const RgbaImage& image, std::int64_t frameCount, double gameTime) = 0;
};

}  // namespace engine
