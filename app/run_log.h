// The run's log: every engine log line, stamped with the frame number and game time,
// written to log.txt as it comes (flushed line by line) and kept for the summary and
// the visit's expectations. Lines may come from any thread (the libraries' encoder
// and sound threads): a line from another thread than the run's carries the stamp of
// the frame the run last reached.
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/core/log.h"

namespace engine {
class World;
}

namespace ardeno::app {

struct StampedLine {
    long long frame = 0;
    float time = 0;
    engine::LogLevel level = engine::LogLevel::Info;
    std::string text;
};

class RunLog : public engine::LogSink {
public:
    // path empty: lines are kept but written nowhere. echo (may be null): where error
    // lines also go as they happen. verbose: every line goes to echo as well, and
    // debug lines to the file (without it they are only kept).
    RunLog(const engine::World& world, const std::string& path, std::FILE* echo, bool verbose = false);
    void Write(const engine::LogLine& line) override;
    // The stamp for lines from other threads: the run's frame and game time now.
    // Called by the run's own thread after each frame.
    void Stamp();

    bool Opened() const { return !path_.empty() && out_.is_open(); }
    int Count(engine::LogLevel level) const;
    // Every line kept: read when the run is over (no thread logs any more).
    const std::vector<StampedLine>& Lines() const { return lines_; }
    // Whether a line holding text (of that level, or any when level is empty) was logged.
    bool Contains(const std::string& text, const std::string& level) const;

    // Lines kept in memory at most; the file gets every line.
    static constexpr size_t kMaxKept = 200000;
    // Error lines echoed at most (when not verbose).
    static constexpr int kMaxEchoed = 20;

private:
    const engine::World& world_;
    const std::thread::id runThread_ = std::this_thread::get_id();
    std::string path_;
    std::ofstream out_;
    std::FILE* echo_;
    bool verbose_;
    mutable std::mutex mutex_;
    long long frame_ = 0;
    float time_ = 0;
    std::array<int, engine::kLogLevelCount> counts_{};
    std::vector<StampedLine> lines_;
};

}  // namespace ardeno::app
