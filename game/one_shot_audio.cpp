// Playing one note and fading it out.
#include "game/one_shot_audio.h"

#include <cmath>
#include <limits>

#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"

namespace ardeno::game {

namespace {
constexpr float kFadeTime = 0.3f;
constexpr float kFadeDelay = 0.1f;
}  // namespace

void OneShotAudio::FadeOut() { StartRoutine(AudioFadeOut(kFadeTime, 0)); }

void OneShotAudio::DelayedFaceOut() { StartRoutine(AudioFadeOut(kFadeTime, kFadeDelay)); }

void OneShotAudio::Start() {
    _audio = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    if (!_audio) {
        engine::LogError("OneShotAudio on " + GetGameObject()->Name() + " has no audio source to play its clip on");
        return;
    }
    _audio->clip = _clip;
    _audio->Play();
}

void OneShotAudio::Update() {
    if (!_audio || !_audio->IsPlaying()) GetWorld()->Destroy(GetGameObject());
}

engine::Routine OneShotAudio::AudioFadeOut(float fadeTime, float delayTime) {
    co_await engine::Seconds(delayTime);
    // Truncated toward zero, as the steps are whole frames; a fade too long to
    // count in an int (or not a number) is held at the largest count.
    const double ratio = static_cast<double>(fadeTime) / GetWorld()->GetTime().fixedDeltaTime;
    const int frames = std::isnan(ratio) || ratio < 0 ? 0
                       : ratio >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() - 1
                                                                  : static_cast<int>(ratio);
    for (int i = 0; i <= frames; ++i) {
        // i / frames rather than a running sum, so the last step lands on 0 exactly;
        // with frames 0 the one step is the last.
        const float t = frames == 0 ? 1.0f : static_cast<float>(i) / static_cast<float>(frames);
        if (engine::AudioSource* source = _audio.Get()) source->volume = 1 - t;
        co_await engine::NextFrame();
    }
    GetWorld()->Destroy(GetGameObject());
}

}  // namespace ardeno::game
