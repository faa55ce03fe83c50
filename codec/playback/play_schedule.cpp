// PlaySchedule and PlayClock.
#include "codec/playback/play_schedule.h"

#include <algorithm>
#include <cmath>

namespace zyd {

StepContent PlaySchedule::At(int64_t step) const {
    if (step < 0) return {StepContent::End, -1};
    const int64_t n = int64_t(last) - first + 1;
    switch (mode) {
        case OutRangeMode::Loop:
            return {StepContent::Frame, int32_t(first + step % n)};
        case OutRangeMode::Reverse: {
            if (n == 1) return {StepContent::Frame, first};
            const int64_t period = 2 * n - 2;
            const int64_t i = step % period;
            return {StepContent::Frame, int32_t(first + (i < n ? i : period - i))};
        }
        case OutRangeMode::Stop:
            if (step < n) return {StepContent::Frame, int32_t(first + step)};
            return {StepContent::End, -1};
        case OutRangeMode::Hide:
            if (step < n) return {StepContent::Frame, int32_t(first + step)};
            if (step == n) return {StepContent::Empty, last + 1};
            return {StepContent::End, -1};
    }
    return {StepContent::End, -1};
}

int64_t PlaySchedule::StepOf(int32_t frame) const { return int64_t(std::clamp(frame, first, last)) - first; }

void PlayClock::Run(bool on, Clock::time_point now) {
    if (on == running) return;
    anchor = Position(now);
    anchorTime = now;
    running = on;
}

void PlayClock::SetSpeed(double s, Clock::time_point now) {
    anchor = Position(now);
    anchorTime = now;
    speed = s;
}

void PlayClock::Seek(int64_t step, Clock::time_point now) {
    anchor = double(step);
    anchorTime = now;
}

void PlayClock::Rebase(Clock::time_point from, Clock::time_point to) {
    anchor = Position(from);
    anchorTime = to;
}

double PlayClock::Position(Clock::time_point now) const {
    if (!running) return anchor;
    const double seconds = std::chrono::duration<double>(now - anchorTime).count();
    return anchor + std::max(0.0, seconds) * frameRate * speed;
}

PlayClock::Clock::time_point PlayClock::TimeOf(int64_t step) const {
    const double rate = frameRate * speed;
    if (!running || !(rate > 0)) return Clock::time_point::max();
    const double seconds = std::max(0.0, (double(step) - anchor) / rate);
    if (seconds > 1e6) return Clock::time_point::max();  // no sensible deadline
    return anchorTime + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int64_t PlayClock::Due(Clock::time_point now) const {
    // A hair of slack so a step is due at its exact time despite rounding.
    return int64_t(std::floor(Position(now) + 1e-6));
}

}  // namespace zyd
