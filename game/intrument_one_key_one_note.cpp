// Notes on press, fades and "play-off" on release.
#include "game/intrument_one_key_one_note.h"

#include "game/one_shot_audio.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/core/world.h"

namespace ardeno::game {

void IntrumentOneKeyOneNote::Awake() {
    _animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    oneShotAudioPrefab = GetWorld()->GetResources().Load<engine::GameObject>("OneShotAudio");
}

void IntrumentOneKeyOneNote::OnPointerDown() { PlayOneNote(); }

void IntrumentOneKeyOneNote::PlayOneNote() {
    const std::string& part = GetGameObject()->Name();
    if (noteAudios.empty()) {
        engine::LogError("IntrumentOneKeyOneNote on " + part + " has no note clips; the press plays nothing");
        return;
    }
    if (!oneShotAudioPrefab) {
        engine::LogError("IntrumentOneKeyOneNote on " + part +
                         ": no object template \"OneShotAudio\" in the resources; the press plays nothing");
        return;
    }
    // The list may have been made shorter in the scene since the last press.
    const auto count = static_cast<std::int32_t>(noteAudios.size());
    if (noteIndex < 0 || noteIndex >= count) {
        engine::LogError("IntrumentOneKeyOneNote on " + part + ": note " + std::to_string(noteIndex) +
                         " is past the " + std::to_string(count) + " note clips; starting again at 0");
        noteIndex = 0;
    }

    engine::GameObject* note = GetWorld()->Instantiate(*oneShotAudioPrefab);
    if (auto* audio = note->GetComponent<OneShotAudio>())
        audio->_clip = noteAudios[static_cast<size_t>(noteIndex)];
    else
        engine::LogError("IntrumentOneKeyOneNote on " + part + ": the \"OneShotAudio\" copy has no OneShotAudio");
    lastNoteObject = engine::Ref<engine::GameObject>(note);
    noteIndex = (noteIndex + 1) % count;
    if (engine::Animator* animator = _animator.Get()) animator->Play("play-on", -1, 0);
}

void IntrumentOneKeyOneNote::OnPointerUp() {
    if (fadeOutWhenUp) {
        if (engine::GameObject* note = lastNoteObject.Get())
            if (auto* audio = note->GetComponent<OneShotAudio>()) audio->DelayedFaceOut();
    }
    if (playOffMouseUp)
        if (engine::Animator* animator = _animator.Get()) animator->Play("play-off");
}

}  // namespace ardeno::game
