// Starts the fairy's recording on request (or the Q key) and stops it one frame
// before its last.
#pragma once

#include <cstdint>
#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "playback/plugin_zyd.h"

namespace ardeno::game {

// Before its first frame: totalLength = the player's frame count - 2, and the
// information line "file: <data path> [<totalLength>]". Each frame: Q going down
// runs Play; while playing, the frame on which the player's CurrentFrame equals
// totalLength stops the player (equality: a skipped frame does not stop it).
// Play opens the sequence if needed (Initialize(false)), plays and sets
// isPlaying. Without a player every step is one error line and does nothing.
class FairySetPlayer : public engine::Component {
public:
    engine::Ref<playback::PluginZyd> _quorra;

    static constexpr auto SavedFields() { return std::tuple{engine::Saved("_quorra", &FairySetPlayer::_quorra)}; }
    FairySetPlayer() = default;
    FairySetPlayer(const FairySetPlayer& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Play();
    bool IsPlaying() const { return isPlaying; }
    std::int32_t TotalLength() const { return totalLength; }

    void Start() override;
    void Update() override;

private:
    void StopQuorra();
    // The player, or null with an error line saying what could not be done.
    playback::PluginZyd* Player(const char* doing) const;

    bool isPlaying = false;
    std::int32_t totalLength = 0;
};

}  // namespace ardeno::game
