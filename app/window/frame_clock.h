// The window's frame clock: how much game time each frame covers and when the next
// frame may start, so that a frame loop on a desktop runs in real time.
#pragma once

#include <functional>
#include <optional>

namespace ardeno::window {

struct FrameClockOptions {
    // A fixed frame step in seconds (a scripted visit, whose times are game times,
    // then makes the same frames as a run without a window); else each frame covers
    // the time since the frame before it was shown.
    std::optional<double> fixedStep;
    // Whether the swap waits for the display (vsync that the display honours); when
    // not, the clock itself waits a display period between frames.
    bool vsync = false;
    double refreshHz = 60;
    // The most game time one frame may cover: a stalled loop (a dragged window, a
    // slow load) slows the game down instead of jumping it ahead.
    double maxStep = 0.1;
    // Measured mode: the time between frames while the window is idle (nothing
    // changed on it, no input, no sound). At most 0.8 maxStep, so that an idle
    // frame, late by a few milliseconds, still covers its whole time.
    double idlePeriod = 0.08;
};

// Seconds on a steady clock, and a wait until such a time: the real ones by default,
// others in tests.
struct TimeSource {
    std::function<double()> now;
    std::function<void(double)> sleepUntil;
    // Waits until the time or until input arrives, whichever is first (empty: as
    // sleepUntil). The idle wait uses it, so that a click is answered at once.
    std::function<void(double)> waitForInputUntil;
    static TimeSource Real();
};

// Measured mode: frame n covers the time between the ends of frames n-1 and n-2 (the
// clock is read once a frame was shown), clamped to (0, maxStep]; the first frame
// covers one display period. Fixed mode: every frame covers fixedStep and frame n is
// not started before start + n × fixedStep; a loop that falls behind by more than
// maxStep restarts its schedule from now instead of hurrying to catch up.
// Idle frames (measured mode only) are idlePeriod apart instead of a display
// period, with or without vsync (an idle window does not swap, so nothing else
// waits), and input cuts the wait short.
class FrameClock {
public:
    explicit FrameClock(const FrameClockOptions& options, TimeSource time = TimeSource::Real());

    // The game time the coming frame covers.
    float Step() const { return static_cast<float>(step_); }
    // Called once a frame was shown: waits until the next frame is due (unless the
    // swap waited for the display already) and works out the next Step(). idle:
    // the frame changed nothing on the window.
    void FrameShown(bool idle = false);
    // Frames whose measured time was clamped to maxStep.
    long long Stalls() const { return stalls_; }
    double Period() const { return period_; }

private:
    FrameClockOptions options_;
    TimeSource time_;
    double period_;
    double step_;
    double last_ = 0;      // measured mode: when the previous frame was shown
    double start_ = 0;     // fixed mode: when the schedule (re)started
    long long scheduled_ = 0;
    long long stalls_ = 0;
    bool started_ = false;
};

}  // namespace ardeno::window
