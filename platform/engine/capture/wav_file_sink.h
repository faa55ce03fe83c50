// A WAV file of the sound mix (48 kHz stereo, 32-bit float), through libsndfile.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/engine/audio/audio_sink.h"

namespace atomic_file {
class PendingFile;
}

namespace engine {

// Opens the file's temporary twin beside it at construction; IsOpen tells whether
// that worked (an error line says why not, and the sink then drops what it gets).
// Samples are written as they come; Close (or destruction) completes the header and
// renames the file into place, so a process killed before that leaves no file of a
// wrong header at path (an earlier file there stays as it was). Main thread only.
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
    std::unique_ptr<atomic_file::PendingFile> pending_;
    void* file_ = nullptr;
    std::int64_t frames_ = 0;
};

}  // namespace engine
