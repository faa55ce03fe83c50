// What each step of playback shows in each out-of-range mode, and the clock.
#include <gtest/gtest.h>

#include "codec/playback/play_schedule.h"

namespace zyd {
namespace {

// Turns a run of schedule steps into plain integers, so that each range mode is compared with one
// expected list, and drives the clock with made-up time points, so nothing waits. An end becomes
// -1 and an empty model 100 plus its frame, which stays distinct while the frames used here are
// below 100.
std::vector<int> Steps(const PlaySchedule& s, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        const StepContent c = s.At(i);
        out.push_back(c.kind == StepContent::End ? -1 : c.kind == StepContent::Empty ? 100 + c.frame : c.frame);
    }
    return out;
}

TEST(PlaySchedule, EachModeAtTheEndsOfTheRange) {
    const struct {
        OutRangeMode mode;
        int first, last;
        std::vector<int> expected;  // 100 + n: the empty model reported as n
    } cases[] = {
        {OutRangeMode::Loop, 2, 4, {2, 3, 4, 2, 3, 4, 2, 3}},
        {OutRangeMode::Reverse, 2, 4, {2, 3, 4, 3, 2, 3, 4, 3}},
        {OutRangeMode::Reverse, 7, 7, {7, 7, 7}},
        {OutRangeMode::Stop, 2, 4, {2, 3, 4, -1, -1}},
        {OutRangeMode::Hide, 2, 4, {2, 3, 4, 105, -1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Steps(PlaySchedule(c.first, c.last, c.mode), int(c.expected.size())), c.expected) << int(c.mode);
    // A frame past the range gives the step of the nearest end: 9 gives frame 4's step, 2.
    EXPECT_EQ(PlaySchedule(2, 4, OutRangeMode::Loop).StepOf(9), 2);
    EXPECT_EQ(PlaySchedule(2, 4, OutRangeMode::Loop).StepOf(0), 0);
}

TEST(PlayClock, AdvancesAtRateTimesSpeedOnlyWhileRunning) {
    using namespace std::chrono;
    PlayClock clock(30);
    const auto t0 = PlayClock::Clock::time_point{} + hours(1);
    EXPECT_EQ(clock.Due(t0 + seconds(5)), 0);
    clock.Run(true, t0);
    EXPECT_EQ(clock.Due(t0 + milliseconds(1000)), 30);
    clock.SetSpeed(2, t0 + seconds(1));
    EXPECT_EQ(clock.Due(t0 + milliseconds(1500)), 60);
    clock.Run(false, t0 + seconds(2));
    // 60 were due at 1.5 s; the half second before the stop adds 0.5 * 30 * 2 = 30.
    EXPECT_EQ(clock.Due(t0 + seconds(9)), 90);
    clock.Seek(5, t0 + seconds(9));
    clock.Run(true, t0 + seconds(10));
    EXPECT_EQ(clock.Due(t0 + seconds(10)), 5);
    EXPECT_EQ(clock.Due(t0 + seconds(11)), 65);
}

}  // namespace
}  // namespace zyd
