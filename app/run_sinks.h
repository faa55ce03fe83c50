// What a run records of its frames and its sound besides the log and the summary:
// every frame as a PNG, an MP4 of the frames with the sound track, the sound as WAV,
// and, when the sound is recorded, its loudness.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace engine {
class LoudnessMeter;
class Mp4FileSink;
class WavFileSink;
class World;
}  // namespace engine

namespace ardeno::app {

struct RunOptions;

class RunSinks {
public:
    // Gives the world's renderer and mixer the sinks the options ask for, writing
    // into out. The renderer draws only when a run asks for pictures: frames, a
    // video, or a visit that takes screenshots (which show what the user would see).
    void AddTo(engine::World& world, const RunOptions& options, const std::filesystem::path& out, bool visitShoots);
    // After the last frame: finishes the files.
    void Close();
    // One line for each file written ("video:       <path>").
    void PrintOutputs(std::FILE* out) const;
    // The meter of the recorded sound (a WAV or a video's track), or null.
    const engine::LoudnessMeter* Loudness() const { return loudness_.get(); }

private:
    std::filesystem::path out_;
    bool frames_ = false;
    std::shared_ptr<engine::Mp4FileSink> video_;
    std::shared_ptr<engine::WavFileSink> sound_;
    std::shared_ptr<engine::LoudnessMeter> loudness_;
};

}  // namespace ardeno::app
