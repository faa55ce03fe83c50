// A frame sink that writes the screen image of every frame (or every Nth) as a
// numbered PNG file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/render/frame_sink.h"

namespace engine {

// Frame n (the world's frame count) goes to "<folder>/<prefix><n, 6 digits>.png" when
// n is a multiple of every (every < 1 counts as 1). The folder is made when missing.
// A file that cannot be written is one error line; the sink then goes on.
class PngFrameSink : public FrameSink {
public:
    explicit PngFrameSink(std::string folder, int every = 1, std::string prefix = "frame_");
    void OnFrame(const RgbaImage& image, std::int64_t frameCount, double gameTime) override;
    int FilesWritten() const { return written_; }
    // The file name frame n goes to.
    std::string PathOf(std::int64_t frameCount) const;

private:
    std::string folder_;
    int every_;
    std::string prefix_;
    int written_ = 0;
};

}  // namespace engine
