// The run's frame and sound sinks.
#include "app/run_sinks.h"

#include <cmath>

#include "app/run_options.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/loudness_meter.h"
#include "platform/engine/capture/mp4_file_sink.h"
#include "platform/engine/capture/png_frame_sink.h"
#include "platform/engine/capture/wav_file_sink.h"
#include "platform/engine/core/world.h"
#include "platform/engine/render/render_system.h"

namespace ardeno::app {

// Called once per run, before its frames. The video, sound and loudness sinks are kept as members
// because Close, PrintOutputs and the report need them later; a null member means that output was
// not asked for.
void RunSinks::AddTo(engine::World& world, const RunOptions& o, const std::filesystem::path& out, bool visitShoots) {
    out_ = out;
    frames_ = o.framesPng;
    // A visit with screenshots adds no sink here but still needs the renderer to be fetched from
    // the world.
    if (o.framesPng || o.video || visitShoots) {
        auto& renderer = world.GetSystem<engine::RenderSystem>();
        if (o.framesPng) renderer.AddFrameSink(std::make_shared<engine::PngFrameSink>((out / "frames").string()));
        if (o.video) {
            // The video takes a whole frame rate, so 29.97 is written as 30.
            video_ = std::make_shared<engine::Mp4FileSink>((out / "video.mp4").string(),
                                                           static_cast<int>(std::lround(o.fps)));
            renderer.AddFrameSink(video_);
            // The same sink object goes to renderer and mixer, so pictures and sound end up in one
            // file.
            world.GetSystem<engine::AudioMixer>().AddSink(video_);
        }
    }
    if (o.sound) {
        sound_ = std::make_shared<engine::WavFileSink>((out / "sound.wav").string());
        world.GetSystem<engine::AudioMixer>().AddSink(sound_);
    }
    // A run that records its sound measures it as it is recorded (summary.json).
    if (o.sound || o.video) {
        // One meter serves both outputs, so a run with WAV and video is measured once.
        loudness_ = std::make_shared<engine::LoudnessMeter>();
        world.GetSystem<engine::AudioMixer>().AddSink(loudness_);
    }
}

// Only the video and sound sinks are closed; the loudness meter stays readable for the summary
// that follows.
void RunSinks::Close() {
    if (video_) video_->Close();
    if (sound_) sound_->Close();
}

void RunSinks::PrintOutputs(std::FILE* out) const {
    if (video_) std::fprintf(out, "video:       %s\n", (out_ / "video.mp4").string().c_str());
    if (sound_) std::fprintf(out, "sound:       %s\n", (out_ / "sound.wav").string().c_str());
    if (frames_) std::fprintf(out, "frames:      %s\n", (out_ / "frames").string().c_str());
}

}  // namespace ardeno::app
