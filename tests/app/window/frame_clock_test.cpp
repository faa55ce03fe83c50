// The frame clock on a fake steady clock: measured steps, clamping, pacing without
// vsync, and the fixed step of a scripted visit.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/window/frame_clock.h"

namespace ardeno::window {
namespace {

struct FakeTime {
    double now = 100;
    std::vector<double> sleeps;  // the times slept until
    std::vector<double> idleWaits;  // the times waited for input until
    double inputAt = 1e9;           // when input arrives
    TimeSource Source() {
        TimeSource t;
        t.now = [this] { return now; };
        t.sleepUntil = [this](double at) {
            sleeps.push_back(at);
            if (at > now) now = at;
        };
        t.waitForInputUntil = [this](double at) {
            idleWaits.push_back(at);
            now = std::max(now, std::min(at, inputAt));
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

TEST(FrameClockTest, IdleFramesComeAnIdlePeriodApartWithOrWithoutVsyncAndInputEndsTheWait) {
    for (const bool vsync : {true, false}) {
        SCOPED_TRACE(vsync ? "vsync" : "no vsync");
        FakeTime t;
        FrameClockOptions o;
        o.vsync = vsync;
        o.refreshHz = 60;
        o.idlePeriod = 0.1;
        o.maxStep = 0.2;
        FrameClock clock(o, t.Source());
        clock.FrameShown();
        const double start = t.now;
        t.now += 0.004;
        clock.FrameShown(true);
        ASSERT_EQ(t.idleWaits.size(), 1u);
        EXPECT_NEAR(t.idleWaits[0], start + 0.1, 1e-9);
        EXPECT_NEAR(clock.Step(), 0.1, 1e-6) << "the game keeps its time while idle";
        EXPECT_EQ(clock.Stalls(), 0);
        t.inputAt = t.now + 0.03;  // a click during the next wait
        clock.FrameShown(true);
        EXPECT_NEAR(clock.Step(), 0.03, 1e-6) << "the frame after the click starts at once";
        EXPECT_TRUE(t.sleeps.size() <= 1) << "only a frame that was not idle sleeps a display period";
    }
}

TEST(FrameClockTest, AnIdlePeriodIsKeptBetweenOneDisplayPeriodAndMostOfTheLongestStep) {
    struct Case {
        double asked, expected;
    };
    for (const Case c : {Case{5.0, 0.08}, Case{0.0, 1.0 / 60}, Case{-1, 1.0 / 60}, Case{0.05, 0.05}}) {
        FakeTime t;
        FrameClockOptions o;
        o.vsync = true;
        o.maxStep = 0.1;
        o.idlePeriod = c.asked;
        FrameClock clock(o, t.Source());
        clock.FrameShown();
        const double start = t.now;
        clock.FrameShown(true);
        ASSERT_EQ(t.idleWaits.size(), 1u) << c.asked;
        EXPECT_NEAR(t.idleWaits[0] - start, c.expected, 1e-9) << c.asked;
    }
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
