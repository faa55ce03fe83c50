// Writing the mix through libsndfile.
#include "platform/engine/capture/wav_file_sink.h"

#include <sndfile.h>

#include "platform/atomic_file/atomic_file.h"
#include "platform/engine/core/log.h"

namespace engine {

WavFileSink::WavFileSink(const std::string& path)
    // "<file>.tmp": a killed run's leftover is written over by the next one.
    : path_(path), pending_(std::make_unique<atomic_file::PendingFile>(path, atomic_file::TempName::Fixed)) {
    SF_INFO info{};
    info.samplerate = kMixSampleRate;
    info.channels = kMixChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(pending_->TempPath().c_str(), SFM_WRITE, &info);
    if (!f) {
        LogError("WAV file '" + path + "' cannot be written: " + sf_strerror(nullptr));
        return;
    }
    // No PEAK chunk: it carries the time of writing, and the same mix is to give the same
    // file byte for byte.
    sf_command(f, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    file_ = f;
}

WavFileSink::~WavFileSink() { Close(); }

void WavFileSink::OnAudio(std::span<const float> interleavedStereo) {
    if (!file_ || interleavedStereo.empty()) return;
    const auto frames = static_cast<sf_count_t>(interleavedStereo.size() / kMixChannels);
    const sf_count_t written = sf_writef_float(static_cast<SNDFILE*>(file_), interleavedStereo.data(), frames);
    frames_ += written;
    if (written != frames) {
        LogError("WAV file '" + path_ + "': writing failed: " + sf_strerror(static_cast<SNDFILE*>(file_)));
        Close();
    }
}

void WavFileSink::Close() {
    if (!file_) return;
    const int closed = sf_close(static_cast<SNDFILE*>(file_));
    file_ = nullptr;
    if (closed != 0) {
        LogError("WAV file '" + path_ + "' cannot be completed: " + sf_error_number(closed));
        pending_->Abandon();
        return;
    }
    if (const atomic_file::Result r = pending_->Commit(); !r)
        LogError("WAV file '" + path_ + "' cannot be put in place: " + r.reason);
}

}  // namespace engine
