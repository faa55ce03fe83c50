// One tappable part of an instrument: each press plays its next note through a
// short-lived copy of the "OneShotAudio" template and shows the press on the
// part's animator.
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/engine/anim/animator.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// Press: a copy of the template (at the template's own pose, without a parent)
// gets noteAudios[noteIndex] as its clip, becomes lastNoteObject, noteIndex moves
// on cyclically, and "play-on" restarts from 0 on the first layer that has it.
// Release: with fadeOutWhenUp the newest note, if it still sounds, starts its
// delayed fade; with playOffMouseUp "play-off" is played (not restarted when it
// is already the current state).
// A press with no clips, or without the template, plays nothing and logs one
// error line.
class IntrumentOneKeyOneNote : public engine::Component {
public:
    bool fadeOutWhenUp = false;
    std::vector<std::shared_ptr<engine::AudioClip>> noteAudios;
    bool playOffMouseUp = false;

    static constexpr auto SavedFields() {
        using K = IntrumentOneKeyOneNote;
        return std::tuple{engine::Saved("fadeOutWhenUp", &K::fadeOutWhenUp),
                          engine::Saved("noteAudios", &K::noteAudios),
                          engine::Saved("playOffMouseUp", &K::playOffMouseUp)};
    }
    IntrumentOneKeyOneNote() = default;
    // A copy takes the designer values; it loads its own template and starts at note 0.
    IntrumentOneKeyOneNote(const IntrumentOneKeyOneNote& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    // The newest note's object while it lives; the index of the next note.
    engine::GameObject* LastNoteObject() const { return lastNoteObject.Get(); }
    std::int32_t NoteIndex() const { return noteIndex; }

    void Awake() override;
    void OnPointerDown() override;
    void OnPointerUp() override;

private:
    void PlayOneNote();

    std::shared_ptr<engine::GameObject> oneShotAudioPrefab;
    engine::Ref<engine::GameObject> lastNoteObject;
    std::int32_t noteIndex = 0;
    engine::Ref<engine::Animator> _animator;
};

}  // namespace ardeno::game
