// The run's progress: on a terminal one line redrawn in place, otherwise a plain line:
// the frame of the total, game time, frames per second of wall time and the wall time
// left at that pace, about twice a second.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace ardeno::app {

class Progress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // clock: where wall time is read (tests give their own).
    Progress(std::FILE* out, bool terminal, long long totalFrames, Clock clock = std::chrono::steady_clock::now);
    void Frame(long long frame, double gameSeconds);
    void Done(long long frame, double gameSeconds);
    double WallSeconds() const;

    // How often the line is drawn, in wall time.
    static constexpr std::chrono::milliseconds kEvery{500};

private:
    std::string Line(long long frame, double gameSeconds) const;

    std::FILE* out_;
    bool terminal_;
    long long total_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
};

// "1 min 05 s", "12 s", "0.4 s": a wall time to wait, as a reader takes it in at a glance.
std::string DurationText(double seconds);

}  // namespace ardeno::app
