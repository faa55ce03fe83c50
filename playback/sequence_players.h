// The sequence players of a world, for what the world asks of them together:
// whether one plays now, so that the frames keep to the wall clock.
#pragma once

#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/object.h"

namespace engine {
class World;
}

namespace ardeno::playback {

class PluginZyd;

class SequencePlayers : public engine::EngineSystem {
public:
    explicit SequencePlayers(engine::World&) {}

    // Adds a player, once; every player joins when it wakes. Destroyed players
    // leave by themselves.
    void Join(PluginZyd& player);
    // True while a player on an active object plays on the wall clock: its codec then
    // delivers the models by real time, so a frame may not pass faster than its game
    // time, or the picture and its sound track would fall behind the game. A player on
    // game time (World::ClocksFollowGameTime) needs no such wait.
    bool NeedsWallClock() const override;

private:
    std::vector<engine::Ref<PluginZyd>> players_;
};

}  // namespace ardeno::playback
