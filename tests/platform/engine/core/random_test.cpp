// The per-world random numbers: repeatable after a seed, ranges with their ends.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/engine/core/random.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

class RandomTest : public testing::WorldFixture {
protected:
    Random& rng() { return world->GetSystem<Random>(); }
};

TEST_F(RandomTest, SameSeedRepeatsAndWorldsDoNotShareAGenerator) {
    rng().InitState(42);
    std::vector<float> first;
    for (int i = 0; i < 5; ++i) first.push_back(rng().Range(0.9f, 1.1f));
    World other;
    other.GetLog().ClearSinks();
    other.GetSystem<Random>().InitState(42);
    rng().InitState(42);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rng().Range(0.9f, 1.1f), first[static_cast<size_t>(i)]);
        EXPECT_EQ(other.GetSystem<Random>().Range(0.9f, 1.1f), first[static_cast<size_t>(i)])
            << "a second world draws its own sequence";
    }
}

TEST_F(RandomTest, FloatRangesIncludeBothEndsAndIntRangesExcludeMax) {
    rng().InitState(7);
    EXPECT_EQ(rng().Range(1.0f, 1.0f), 1.0f);
    float lo = 2, hi = -1;
    for (int i = 0; i < 20000; ++i) {
        const float v = rng().Range(0.9f, 1.1f);
        ASSERT_GE(v, 0.9f);
        ASSERT_LE(v, 1.1f);
        const float u = rng().Value();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);

    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(rng().Range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << "max is excluded: Range(0, n) indexes n elements";
    EXPECT_EQ(rng().Range(5, 5), 5) << "an empty range gives min";
    EXPECT_EQ(rng().Range(5, 2), 5);
    const int wide = rng().Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace engine
