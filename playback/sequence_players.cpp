// The world's sequence players and the pace they need.
#include "playback/sequence_players.h"

#include <algorithm>

#include "platform/engine/core/game_object.h"
#include "playback/plugin_zyd.h"

namespace ardeno::playback {

void SequencePlayers::Join(PluginZyd& player) {
    std::erase_if(players_, [](const engine::Ref<PluginZyd>& r) { return !r; });
    if (std::none_of(players_.begin(), players_.end(), [&](const auto& r) { return r.Get() == &player; }))
        players_.emplace_back(&player);
}

bool SequencePlayers::NeedsWallClock() const {
    return std::any_of(players_.begin(), players_.end(), [](const engine::Ref<PluginZyd>& r) {
        const PluginZyd* p = r.Get();
        return p && p->GetGameObject()->ActiveInHierarchy() && p->IsPlaying() && !p->FollowsGameTime();
    });
}

}  // namespace ardeno::playback
