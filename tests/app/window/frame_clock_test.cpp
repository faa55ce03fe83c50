// The frame clock on a fake steady clock: measured steps, clamping, pacing without
// vsync, and the fixed step of a scripted visit.
#include <gtest/gtest.h>

#include <vector>

#include "app/window/frame_clock.h"

namespace ardeno::window {
namespace {

struct FakeTime {
    double now = 100;
    std::vector<double> sleeps;  // the times slept until
    TimeSource Source() {
        TimeSource t;
        t.now = [this] { return now; };
        t.sleepUntil = [this](double at) {
            sleeps.push_back(at);
            if (at > now) now = at;
        };
        return t;
    }
};

TEST(FrameClockTest, WithVsyncEachFrameCoversTheTimeSinceTheOneBefore) {
    FakeTime t;
    FrameClockOptions o;
    o.vsync = true;
    o.refreshHz = 60;
    FrameClock clock(o, t.Source());
    EXPECT_FLOAT_EQ(clock.Step(), 1.0f / 60);  // before anything was measured
    clock.FrameShown();
    for (double frame : {0.016, 0.017, 0.033}) {
        t.now += frame;
        clock.FrameShown();
        EXPECT_NEAR(clock.Step(), frame, 1e-6);
    }
    EXPECT_TRUE(t.sleeps.empty()) << "the swap paces the loop, the clock must not";
}

TEST(FrameClockTest, AStalledFrameSlowsTheGameInsteadOfJumpingIt) {
    FakeTime t;
    FrameClockOptions o;
    o.vsync = true;
    o.maxStep = 0.1;
    FrameClock clock(o, t.Source());
    clock.FrameShown();
    t.now += 2.5;  // a dragged window
    clock.FrameShown();
    EXPECT_FLOAT_EQ(clock.Step(), 0.1f);
    EXPECT_EQ(clock.Stalls(), 1);
}

TEST(FrameClockTest, WithoutVsyncTheClockWaitsOneDisplayPeriodBetweenFrames) {
    FakeTime t;
    FrameClockOptions o;
    o.vsync = false;
    o.refreshHz = 0;  // a virtual display: taken as 60 Hz
    FrameClock clock(o, t.Source());
    EXPECT_DOUBLE_EQ(clock.Period(), 1.0 / 60);
    clock.FrameShown();
    const double start = t.now;
    t.now += 0.002;  // a frame drawn in 2 ms
    clock.FrameShown();
    ASSERT_EQ(t.sleeps.size(), 1u);
    EXPECT_NEAR(t.sleeps[0], start + 1.0 / 60, 1e-9);
    EXPECT_NEAR(clock.Step(), 1.0 / 60, 1e-6);
    t.now += 0.030;  // a slow frame is not made slower
    clock.FrameShown();
    EXPECT_EQ(t.sleeps.size(), 1u);
    EXPECT_NEAR(clock.Step(), 0.030, 1e-6);
}

TEST(FrameClockTest, AFixedStepRunsOnAScheduleWithoutDrift) {
    FakeTime t;
    FrameClockOptions o;
    o.fixedStep = 1.0 / 30;
    FrameClock clock(o, t.Source());
    t.now += 0.5;  // the first frame (a slow one) starts the schedule when it is shown
    const double start = t.now;
    for (int n = 1; n <= 90; ++n) {
        clock.FrameShown();
        EXPECT_FLOAT_EQ(clock.Step(), 1.0f / 30);
        t.now += 0.005;  // each frame drawn in 5 ms
    }
    // The frame after the first is due one step after it: 90 steps, 3 s.
    EXPECT_NEAR(t.now, start + 3.0 + 0.005, 1e-6);
}

TEST(FrameClockTest, AFixedStepThatFallsBehindRestartsItsScheduleInsteadOfHurrying) {
    FakeTime t;
    FrameClockOptions o;
    o.fixedStep = 0.1;
    o.maxStep = 0.1;
    FrameClock clock(o, t.Source());
    clock.FrameShown();  // the schedule starts at 100, frame 1 due at 100.1
    t.now += 1.0;        // far behind
    clock.FrameShown();
    EXPECT_EQ(clock.Stalls(), 1);
    const double after = t.now;
    t.sleeps.clear();
    clock.FrameShown();  // the next one is due one step after the restart, not at once
    ASSERT_EQ(t.sleeps.size(), 1u);
    EXPECT_NEAR(t.sleeps[0], after + 0.1, 1e-9);
}

TEST(FrameClockTest, ANonsenseFixedStepFallsBackToTheMeasuredClock) {
    FakeTime t;
    FrameClockOptions o;
    o.fixedStep = 0.0;
    o.vsync = true;
    FrameClock clock(o, t.Source());
    clock.FrameShown();
    t.now += 0.02;
    clock.FrameShown();
    EXPECT_NEAR(clock.Step(), 0.02, 1e-6);
}

}  // namespace
}  // namespace ardeno::window
