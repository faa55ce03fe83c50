// A video file of a run: the screen image of every frame encoded as H.264 and the
// sound mix as AAC in an MP4 file, through the FFmpeg libraries.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/audio/audio_sink.h"
#include "platform/engine/render/frame_sink.h"

namespace atomic_file {
class PendingFile;
}

namespace engine {

// Add it as a frame sink of the RenderSystem and as an audio sink of the
// AudioMixer: each drawn frame becomes one video frame at framesPerSecond (the
// run's frame rate), each mixed sample one audio sample, so both streams have
// the length of the game time they cover. The file is opened at the first video
// frame, whose size it keeps (odd sides are scaled to the next even size); sound
// that comes before it waits for it. Close (or destruction) drains the encoders and
// completes the file. It is written beside path under a temporary name and renamed
// into place once complete, so a process killed before that leaves no MP4 without
// its index at path. Any failure is one error line, after which the sink drops what
// it gets. Main thread only.
class Mp4FileSink : public FrameSink, public AudioSink {
public:
    Mp4FileSink(std::string path, int framesPerSecond);
    ~Mp4FileSink() override;
    Mp4FileSink(const Mp4FileSink&) = delete;
    Mp4FileSink& operator=(const Mp4FileSink&) = delete;

    void OnFrame(const RgbaImage& image, std::int64_t frameCount, double gameTime) override;
    void OnAudio(std::span<const float> interleavedStereo) override;
    void Close();

    bool Failed() const { return failed_; }
    std::int64_t VideoFrames() const { return videoFrames_; }
    std::int64_t AudioSamples() const { return audioSamples_; }

private:
    struct Encoder;
    bool Open(int width, int height);
    void EncodeAudio(bool flush);
    void Fail(const std::string& what, int code = 0);

    std::string path_;
    std::unique_ptr<atomic_file::PendingFile> pending_;
    int fps_;
    std::unique_ptr<Encoder> enc_;
    std::vector<float> pendingAudio_;  // interleaved stereo not yet in an AAC frame
    std::int64_t videoFrames_ = 0;
    std::int64_t audioSamples_ = 0;
    bool failed_ = false;
    bool closed_ = false;
};

}  // namespace engine
