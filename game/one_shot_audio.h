// One note's sound object: plays one clip and destroys its own scene object when
// the clip has ended or a fade has finished.
#pragma once

#include <memory>
#include <tuple>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// The component of the "OneShotAudio" template's root object, beside an audio
// source. Before its first frame it plays _clip on that source; each frame after,
// a source that is no longer playing (or missing) ends the object.
//
// Fades (FadeOut: 0.3 s at once; DelayedFaceOut: 0.3 s after 0.1 s) wait their
// delay (at least one frame, even for 0 s), then take frames = fade time / the
// fixed time step (truncated) + 1 rendered frames: the volume jumps to 1 on the
// first and falls by 1 / frames each frame to 0 on the last; the object is
// destroyed on the frame after. With a fixed step of 0.02 s that is 16 volume
// settings for 0.3 s. A fade shorter than one fixed step sets the volume to 0
// on its one frame. Several fades may run at once; the first to end wins.
class OneShotAudio : public engine::Component {
public:
    engine::Ref<engine::AudioSource> _audio;
    std::shared_ptr<engine::AudioClip> _clip;

    static constexpr auto SavedFields() {
        return std::tuple{engine::Saved("_audio", &OneShotAudio::_audio), engine::Saved("_clip", &OneShotAudio::_clip)};
    }
    OneShotAudio() = default;
    OneShotAudio(const OneShotAudio& other) : Component(other) { engine::CopySavedFields(*this, other, SavedFields()); }

    void FadeOut();
    void DelayedFaceOut();

    void Start() override;
    void Update() override;

private:
    engine::Routine AudioFadeOut(float fadeTime, float delayTime);
};

}  // namespace ardeno::game
