// The run's log file and counts.
#include "app/run_log.h"

#include <cstdio>

#include "platform/engine/core/world.h"

namespace ardeno::app {

RunLog::RunLog(const engine::World& world, const std::string& path, std::FILE* echoErrors)
    : world_(world), path_(path), echoErrors_(echoErrors) {
    if (!path.empty()) out_.open(path, std::ios::trunc);
}

void RunLog::Write(const engine::LogLine& line) {
    StampedLine s{world_.GetTime().frameCount, world_.GetTime().time, line.level, line.text};
    ++counts_[static_cast<int>(line.level)];
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[frame %lld t=%.3f] %s: ", s.frame, static_cast<double>(s.time),
                  engine::LogLevelName(line.level));
    // A line at a time: the file can be followed while the run goes on, and a run that
    // is killed leaves every line up to its last.
    if (out_.is_open()) out_ << stamp << line.text << '\n' << std::flush;
    if (echoErrors_ && line.level == engine::LogLevel::Error) {
        // The first errors as they happen; the rest only in the file.
        if (counts_[2] <= kMaxEchoed) std::fprintf(echoErrors_, "%s%s\n", stamp, line.text.c_str());
        if (counts_[2] == kMaxEchoed) std::fprintf(echoErrors_, "(further error lines only in the log file)\n");
    }
    if (lines_.size() < kMaxKept) lines_.push_back(std::move(s));
}

bool RunLog::Contains(const std::string& text, const std::string& level) const {
    for (const auto& l : lines_)
        if ((level.empty() || level == engine::LogLevelName(l.level)) && l.text.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace ardeno::app
