// The fairy recording's start and stop.
#include "game/fairy_set_player.h"

#include <limits>
#include <string>

#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"

namespace ardeno::game {

playback::PluginZyd* FairySetPlayer::Player(const char* doing) const {
    playback::PluginZyd* player = _quorra.Get();
    if (!player) engine::LogError("FairySetPlayer on " + GetGameObject()->Name() + ": no sequence player to " + doing);
    return player;
}

void FairySetPlayer::Start() {
    playback::PluginZyd* player = Player("read the frame count of");
    if (!player) return;
    // Two, not one: the stop comes a frame before the last index (count - 1).
    // In 64 bits so a negative stored count cannot wrap.
    const std::int64_t length = static_cast<std::int64_t>(player->SequenceNbOfFrames()) - 2;
    totalLength = length < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                                     : static_cast<std::int32_t>(length);
    engine::LogDebug("file: " + player->SequenceDataPath() + " [" + std::to_string(totalLength) + "]");
}

void FairySetPlayer::Update() {
    if (GetWorld()->GetInput().GetKeyDown(engine::KeyCode::Q)) Play();
    if (isPlaying) {
        playback::PluginZyd* player = _quorra.Get();
        if (player && player->CurrentFrame() == totalLength) StopQuorra();
    }
}

void FairySetPlayer::Play() {
    playback::PluginZyd* player = Player("play");
    if (!player) return;
    player->Initialize(false);
    player->Play(true);
    isPlaying = true;
}

void FairySetPlayer::StopQuorra() {
    playback::PluginZyd* player = Player("stop");
    if (!player) return;
    player->Stop();
    isPlaying = false;
}

}  // namespace ardeno::game
