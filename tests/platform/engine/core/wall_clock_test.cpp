// Whether a world's frames must keep to the wall clock: while any of its systems
// says so.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/gui.h"

namespace engine {
namespace {

class RealTimeFollower : public EngineSystem {
public:
    explicit RealTimeFollower(World&) {}
    bool NeedsWallClock() const override { return following; }
    bool following = false;
};

using WallClockTest = testing::WorldFixture;

TEST_F(WallClockTest, TheWorldNeedsTheWallClockWhileOneOfItsSystemsDoes) {
    EXPECT_FALSE(world->NeedsWallClock()) << "the engine's own systems follow game time";
    auto& follower = world->GetSystem<RealTimeFollower>();
    EXPECT_FALSE(world->NeedsWallClock());
    follower.following = true;
    world->GetSystem<Gui>();  // systems made later do not hide it
    EXPECT_TRUE(world->NeedsWallClock());
    Step();
    EXPECT_TRUE(world->NeedsWallClock());
    follower.following = false;
    EXPECT_FALSE(world->NeedsWallClock());
}

}  // namespace
}  // namespace engine
