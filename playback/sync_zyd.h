// Keeps sound tracks and animators in step with the sequence player on the same
// object: each frame every listed audio source is paused or played and, when it
// has drifted further than the precision, moved to the sample of the shown frame;
// every listed animator stands still (speed 0) and is set to the normalized time
// of each new frame the player shows. An optional readout shows each drift.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "playback/animation_source_zyd.h"
#include "playback/audio_source_zyd.h"
#include "playback/event_quorra.h"

namespace ardeno::playback {

class PluginZyd;

// Frame f of the sequence plays clip sample (f - startOnFrame) × frequency / Framerate.
// A source is paused while the sequence does not play, while no sequence is open
// (Framerate 0: the readout then shows "--" for the drift), before startOnFrame and
// from the clip's last sample on; a clip never wraps.
class SyncZyd : public engine::Component {
public:
    int32_t _audioPrecisionInMsec = 100;  // the largest drift left uncorrected
    std::vector<AudioSourceZyd> _audioSources{AudioSourceZyd{}};
    std::vector<AnimationSourceZyd> _animationSources{AnimationSourceZyd{}};
    bool _debugInfo = false;  // draws the drift readout

    static constexpr auto SavedFields() {
        using S = SyncZyd;
        return std::tuple{
            engine::Saved("_audioPrecisionInMsec", &S::_audioPrecisionInMsec),
            engine::Saved("_audioSources", &S::_audioSources),
            engine::Saved("_animationSources", &S::_animationSources),
            engine::Saved("_debugInfo", &S::_debugInfo),
        };
    }

    SyncZyd() = default;
    // A copy takes the designer values; it finds its own player when it wakes.
    SyncZyd(const SyncZyd& other) : Component(other) { engine::CopySavedFields(*this, other, SavedFields()); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;
    // A designer change: the listed sources no longer start or loop by themselves.
    void OnValidate() override;

private:
    // The clip sample that frameOffset frames after startOnFrame stands for. The
    // product is taken in 64 bits; a sample beyond the 32-bit range saturates, so
    // it reads as past the clip's end (or before its start).
    int32_t SeqToClipSample(const engine::AudioSource& source, int64_t frameOffset) const;
    void SyncAudioSources();
    void SyncAnimationSources();
    PluginZyd& Sequence() const;
    // One error line per entry for a listed source without a clip.
    void ReportMissingClip(std::size_t index, const engine::AudioSource& source);

    engine::Ref<PluginZyd> _sequence;
    float _audioSynchroPrecision = 0;  // seconds, fixed before the first frame
    float _animationNormalizer = 1;    // the frame that maps to an animation's end
    EventQuorra::Token newModelToken_ = 0;
    std::vector<bool> reportedNoClip_;
};

}  // namespace ardeno::playback
