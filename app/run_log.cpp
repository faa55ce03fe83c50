// The run's log file and counts.
#include "app/run_log.h"

#include <cstdio>

#include "platform/engine/core/world.h"

namespace ardeno::app {

RunLog::RunLog(const engine::World& world, const std::string& path, std::FILE* echo, bool verbose)
    : world_(world), path_(path), echo_(echo), verbose_(verbose) {
    if (!path.empty()) out_.open(path, std::ios::trunc);
}

void RunLog::Stamp() {
    const std::lock_guard lock(mutex_);
    frame_ = world_.GetTime().frameCount;
    time_ = world_.GetTime().time;
}

void RunLog::Write(const engine::LogLine& line) {
    const std::lock_guard lock(mutex_);
    // The world's clock is the run thread's to read; other threads take the last stamp.
    if (std::this_thread::get_id() == runThread_) {
        frame_ = world_.GetTime().frameCount;
        time_ = world_.GetTime().time;
    }
    StampedLine s{frame_, time_, line.level, line.text};
    const int count = ++counts_[static_cast<int>(line.level)];
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[frame %lld t=%.3f] %s: ", s.frame, static_cast<double>(s.time),
                  engine::LogLevelName(line.level));
    const bool shown = verbose_ || line.level != engine::LogLevel::Debug;
    // A line at a time: the file can be followed while the run goes on, and a run that
    // is killed leaves every line up to its last.
    if (out_.is_open() && shown) out_ << stamp << line.text << '\n' << std::flush;
    if (echo_ && verbose_) {
        std::fprintf(echo_, "%s%s\n", stamp, line.text.c_str());
    } else if (echo_ && line.level == engine::LogLevel::Error) {
        // The first errors as they happen; the rest only in the file.
        if (count <= kMaxEchoed) std::fprintf(echo_, "%s%s\n", stamp, line.text.c_str());
        if (count == kMaxEchoed) std::fprintf(echo_, "(further error lines only in the log file)\n");
    }
    if (lines_.size() < kMaxKept) lines_.push_back(std::move(s));
}

int RunLog::Count(engine::LogLevel level) const {
    const std::lock_guard lock(mutex_);
    return counts_[static_cast<int>(level)];
}

bool RunLog::Contains(const std::string& text, const std::string& level) const {
    const std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if ((level.empty() || level == engine::LogLevelName(l.level)) && l.text.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace ardeno::app
