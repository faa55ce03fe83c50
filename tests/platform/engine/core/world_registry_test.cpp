// The registry of live worlds: the current world and the log that free log lines go
// to follow the worlds still alive, whatever order they go in.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/core/world.h"

namespace engine {
namespace {

struct Probe {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::shared_ptr<MemorySink> sink = std::make_shared<MemorySink>();
    Probe() {
        world->GetLog().ClearSinks();
        world->GetLog().AddSink(sink);
    }
};

TEST(WorldRegistryTest, DestroyingTheFirstOfTwoWorldsLeavesTheSecondCurrent) {
    ASSERT_EQ(World::Current(), nullptr);
    Probe first, second;
    EXPECT_EQ(World::Current(), second.world.get());
    first.world.reset();
    EXPECT_EQ(World::Current(), second.world.get());
    LogInfo("after the first went");
    EXPECT_EQ(second.sink->Texts(), (std::vector<std::string>{"after the first went"}));
    EXPECT_TRUE(first.sink->lines.empty());

    second.world.reset();
    EXPECT_EQ(World::Current(), nullptr);
    LogInfo("no world left");  // the process-wide log; no freed world is touched
    EXPECT_EQ(second.sink->lines.size(), 1u);
}

TEST(WorldRegistryTest, TheNewestLiveWorldIsCurrentAsWorldsComeAndGo) {
    Probe a, b, c;
    b.world.reset();  // the middle one first
    EXPECT_EQ(World::Current(), c.world.get());
    c.world.reset();
    EXPECT_EQ(World::Current(), a.world.get()) << "back to the one made before, skipping the one gone";
    LogError("to a");
    EXPECT_TRUE(a.sink->Contains(LogLevel::Error, "to a"));
    Probe d;  // a restart builds a new world while the old one still lives
    LogInfo("to d");
    EXPECT_EQ(d.sink->Texts(), (std::vector<std::string>{"to d"}));
    EXPECT_EQ(a.sink->lines.size(), 1u);
    a.world.reset();
    d.world.reset();
    EXPECT_EQ(World::Current(), nullptr);
}

TEST(WorldRegistryTest, ALogLeavesTheRegistryWhenItGoes) {
    auto sink = std::make_shared<MemorySink>();
    {
        Log own;
        own.AddSink(sink);
        Log::Register(own);
        LogInfo("to own");
    }  // not unregistered by hand
    LogInfo("to the process-wide log");
    EXPECT_EQ(sink->Texts(), (std::vector<std::string>{"to own"}));
}

}  // namespace
}  // namespace engine
