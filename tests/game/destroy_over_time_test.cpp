// The countdown: lifeTime + 1 seconds of game time, then the object is gone.
#include <gtest/gtest.h>

#include "game/destroy_over_time.h"
#include "platform/engine/testing/world_fixture.h"

namespace ardeno::game {
namespace {

class DestroyOverTimeTest : public engine::testing::WorldFixture {
protected:
    DestroyOverTimeTest() { frameTime = 0.1f; }
    DestroyOverTime* Make(float lifeTime) {
        return WorldFixture::Make("sound")->AddComponentWith<DestroyOverTime>(
            [&](DestroyOverTime& d) { d.lifeTime = lifeTime; });
    }
    // Frames stepped until the ref reads empty, counting the frame that made it so.
    int FramesUntilGone(const engine::Ref<engine::GameObject>& ref, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (!ref) return i;
        }
        return -1;
    }
};

TEST_F(DestroyOverTimeTest, ObjectIsGoneOnTheFrameLifeTimePlusOneSecondHavePassed) {
    struct Case {
        float lifeTime;
        int frames;  // at 0.1 s per frame
    };
    for (const Case& c : {Case{1, 20}, Case{0, 10}, Case{2.5f, 35}}) {
        DestroyOverTime* d = Make(c.lifeTime);
        Step();
        engine::Ref<engine::GameObject> ref(d->GetGameObject());
        d->StartCounting();
        EXPECT_EQ(FramesUntilGone(ref), c.frames) << "lifeTime " << c.lifeTime;
    }
}

TEST_F(DestroyOverTimeTest, NothingHappensWithoutStartCounting) {
    DestroyOverTime* d = Make(0);
    engine::Ref<engine::GameObject> ref(d->GetGameObject());
    Step(50);
    EXPECT_TRUE(ref);
}

TEST_F(DestroyOverTimeTest, TwoCountdownsTheFirstToEndWins) {
    DestroyOverTime* d = Make(3);
    Step();
    engine::Ref<engine::GameObject> ref(d->GetGameObject());
    d->StartCounting();  // 4 s
    d->lifeTime = 0;
    Step(5);
    d->StartCounting();  // 1 s from now
    EXPECT_EQ(FramesUntilGone(ref), 10);
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

TEST_F(DestroyOverTimeTest, ACountdownOnAnObjectDeactivatedFirstEndsWithoutEffect) {
    DestroyOverTime* d = Make(0);
    Step();
    engine::Ref<engine::GameObject> ref(d->GetGameObject());
    d->StartCounting();
    Step(3);
    ref->SetActive(false);
    Step(20);
    ASSERT_TRUE(ref);
    ref->SetActive(true);
    Step(20);
    EXPECT_TRUE(ref) << "the countdown stopped with the deactivation";
}

}  // namespace
}  // namespace ardeno::game
