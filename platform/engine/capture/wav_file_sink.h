// A WAV file of the sound mix (48 kHz stereo, 32-bit float), through libsndfile.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/engine/audio/audio_sink.h"

namespace engine {

// Opens (replacing) the file at construction; IsOpen tells whether that worked (an
// error line says why not, and the sink then drops what it gets). The file is
// complete once Close runs or the sink is destroyed; samples are written as they
// come. Main thread only.
class WavFileSink : public AudioSink {
public:
    explicit WavFileSink(const std::string& path);
    ~WavFileSink() override;
    WavFileSink(const WavFileSink&) = delete;
    WavFileSink& operator=(const WavFileSink&) = delete;

    void OnAudio(std::span<const float> interleavedStereo) override;
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    std::int64_t FramesWritten() const { return frames_; }

private:
    std::string path_;
    void* file_ = nullptr;
    std::int64_t frames_ = 0;
};

}  // namespace engine
