// The fades' shared clock: the share of the duration after each frame, and durations
// that end a fade at once.
#include "statemachine/fade_clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/engine/testing/world_fixture.h"

namespace ardeno::statemachine {
namespace {

// Checks AdvanceFade on a stepped world: the caller keeps the elapsed time, each call adds the
// frame's time to it, and the share returned is elapsed over duration.
class FadeClockTest : public engine::testing::WorldFixture {};

TEST_F(FadeClockTest, EachFrameAddsItsTimeAndGivesTheShareOfTheDuration) {
    // Both 0.5 and 2 are exact in binary, so exact comparison works.
    frameTime = 0.5f;
    float elapsed = 0;
    std::vector<float> shares;
    for (int i = 0; i < 5; ++i) {
        Step();
        shares.push_back(AdvanceFade(world.get(), elapsed, 2.0f));
    }
    EXPECT_EQ(shares, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.25f})) << "not clamped";
    EXPECT_EQ(elapsed, 2.5f);
}

TEST_F(FadeClockTest, ADurationOfZeroOrLessOrNaNIsCompleteOnItsFirstFrame) {
    Step();
    // NaN fails every ordered comparison, so a plain "duration <= 0" test would not catch it.
    for (const float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        float elapsed = 0;
        EXPECT_EQ(AdvanceFade(world.get(), elapsed, duration), 1.0f) << duration;
        EXPECT_EQ(elapsed, frameTime) << "the time still runs";
    }
}

TEST_F(FadeClockTest, WithoutAWorldNoTimePasses) {
    float elapsed = 0.5f;
    // Still a share of the old time: 0.5 / 2 = 0.25.
    EXPECT_EQ(AdvanceFade(nullptr, elapsed, 2.0f), 0.25f);
    EXPECT_EQ(elapsed, 0.5f);
}

}  // namespace
}  // namespace ardeno::statemachine
