// The run's log: every engine log line, stamped with the frame number and game time,
// written to log.txt as it comes (flushed line by line) and kept for the summary and
// the visit's expectations.
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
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
    // path empty: lines are kept but written nowhere. echoErrors (may be null): where
    // error lines also go as they happen.
    RunLog(const engine::World& world, const std::string& path, std::FILE* echoErrors);
    void Write(const engine::LogLine& line) override;

    bool Opened() const { return !path_.empty() && out_.is_open(); }
    int Count(engine::LogLevel level) const { return counts_[static_cast<int>(level)]; }
    const std::vector<StampedLine>& Lines() const { return lines_; }
    // Whether a line holding text (of that level, or any when level is empty) was logged.
    bool Contains(const std::string& text, const std::string& level) const;

    // Lines kept in memory at most; the file gets every line.
    static constexpr size_t kMaxKept = 200000;
    // Error lines echoed at most.
    static constexpr int kMaxEchoed = 20;

private:
    const engine::World& world_;
    std::string path_;
    std::ofstream out_;
    std::FILE* echoErrors_;
    std::array<int, 3> counts_{0, 0, 0};
    std::vector<StampedLine> lines_;
};

}  // namespace ardeno::app
