// The play clock and the order in which an active range is played in each
// out-of-range mode.
#pragma once

#include <chrono>
#include <cstdint>

namespace zyd {

enum class OutRangeMode : int32_t { Loop = 0, Reverse = 1, Stop = 2, Hide = 3 };

// Playback is a run of steps 0, 1, 2, ... (one per frame period at speed 1);
// the schedule says what each step shows.
struct StepContent {
    enum Kind { Frame, Empty, End } kind = End;
    int32_t frame = -1;  // for Frame: the frame; for Empty: the frame number reported
};

class PlaySchedule {
public:
    PlaySchedule() = default;
    // Active range [first, last], both inside the sequence, first <= last.
    PlaySchedule(int32_t first, int32_t last, OutRangeMode mode) : first(first), last(last), mode(mode) {}

    // Loop wraps to the first frame; Reverse goes back and forth (the ends shown
    // once per turn); Stop ends after the last frame (it stays shown); Hide shows
    // one empty model after the last frame, reported as frame last + 1, then ends.
    StepContent At(int64_t step) const;
    // The step at which frame `frame` (clamped into the range) is first shown.
    int64_t StepOf(int32_t frame) const;
    int32_t First() const { return first; }
    int32_t Last() const { return last; }
    OutRangeMode Mode() const { return mode; }

private:
    int32_t first = 0, last = 0;
    OutRangeMode mode = OutRangeMode::Loop;
};

// Wall-clock position in steps: advances at frameRate × speed while running.
class PlayClock {
public:
    using Clock = std::chrono::steady_clock;
    explicit PlayClock(double frameRate = 30) : frameRate(frameRate) {}

    void Run(bool on, Clock::time_point now);
    void SetSpeed(double speed, Clock::time_point now);
    void Seek(int64_t step, Clock::time_point now);
    // Keeps the position the clock has at `from` and reads times from `to` on: for
    // a switch to another time base.
    void Rebase(Clock::time_point from, Clock::time_point to);
    // The step due at `now` (the last one whose time has come).
    int64_t Due(Clock::time_point now) const;
    bool Running() const { return running; }
    // When `step` is due; only meaningful while running at a speed above 0.
    Clock::time_point TimeOf(int64_t step) const;
    double Speed() const { return speed; }

private:
    double Position(Clock::time_point now) const;
    double frameRate;
    double speed = 1.0;
    bool running = false;
    double anchor = 0;  // position in steps at anchorTime
    Clock::time_point anchorTime{};
};

}  // namespace zyd
