// Frame steps from a measured or a fixed clock, and pacing without vsync.
#include "app/window/frame_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ardeno::window {

TimeSource TimeSource::Real() {
    using Clock = std::chrono::steady_clock;
    TimeSource t;
    t.now = [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); };
    t.sleepUntil = [](double at) {
        std::this_thread::sleep_until(Clock::time_point(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at))));
    };
    return t;
}

FrameClock::FrameClock(const FrameClockOptions& options, TimeSource time)
    : options_(options), time_(std::move(time)) {
    // A display that reports no rate (a virtual one) is taken as 60 Hz.
    period_ = 1.0 / (options_.refreshHz > 0 && options_.refreshHz <= 1000 ? options_.refreshHz : 60.0);
    if (!(options_.maxStep > 0)) options_.maxStep = 0.1;
    options_.idlePeriod = options_.idlePeriod > period_ ? std::min(options_.idlePeriod, 0.8 * options_.maxStep) : period_;
    if (!time_.waitForInputUntil) time_.waitForInputUntil = time_.sleepUntil;
    if (options_.fixedStep && !(*options_.fixedStep > 0)) options_.fixedStep.reset();
    step_ = options_.fixedStep ? *options_.fixedStep : period_;
}

void FrameClock::FrameShown(bool idle) {
    if (options_.fixedStep) {
        const double fixed = *options_.fixedStep;
        if (!started_) {
            started_ = true;
            start_ = time_.now();
            scheduled_ = 0;
        }
        ++scheduled_;
        const double due = start_ + static_cast<double>(scheduled_) * fixed;
        const double now = time_.now();
        if (now > due + options_.maxStep) {
            ++stalls_;
            start_ = now;
            scheduled_ = 0;
        } else if (now < due) {
            time_.sleepUntil(due);
        }
        step_ = fixed;
        return;
    }
    if (!started_) {
        // The first frame's end starts the measurement; its step was one period.
        started_ = true;
        last_ = time_.now();
        step_ = period_;
        return;
    }
    if (idle) {
        const double due = last_ + options_.idlePeriod;
        if (time_.now() < due) time_.waitForInputUntil(due);
    } else if (!options_.vsync) {
        const double due = last_ + period_;
        if (time_.now() < due) time_.sleepUntil(due);
    }
    const double now = time_.now();
    double step = now - last_;
    last_ = now;
    if (step > options_.maxStep) {
        ++stalls_;
        step = options_.maxStep;
    }
    // Two frames shown at the same instant still move the game on a little.
    step_ = std::max(step, 1e-4);
}

}  // namespace ardeno::window
