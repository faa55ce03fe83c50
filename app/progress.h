// The run's progress: on a terminal one line redrawn in place (frame, game time,
// frames per second of wall time); otherwise a plain line each game second.
#pragma once

#include <chrono>
#include <cstdio>

namespace ardeno::app {

class Progress {
public:
    Progress(std::FILE* out, bool terminal, long long totalFrames);
    void Frame(long long frame, double gameSeconds);
    void Done(long long frame, double gameSeconds);
    double WallSeconds() const;

private:
    std::FILE* out_;
    bool terminal_;
    long long total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
    long long lastSecond_ = -1;
};

}  // namespace ardeno::app
