// Instrument keys: presses play the next note through a copy of "OneShotAudio"
// and restart "play-on"; releases fade only the newest note and play "play-off".
#include <gtest/gtest.h>

#include "game/intrument_one_key_one_note.h"
#include "game/one_shot_audio.h"
#include "platform/engine/anim/animator.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/physics/collider.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

using engine::LogLevel;

class InstrumentKeyTest : public testing::GameFixture {
protected:
    const engine::Vector2 centre{540, 1170};  // the main camera's view axis
    engine::Animator* animator = nullptr;

    void SetUp() override {
        RegisterOneShotAudio();
        engine::GameObject* cam = Make("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<engine::Camera>();
    }
    // A key in front of the camera, with an animator of the two states.
    IntrumentOneKeyOneNote* MakeKey(std::vector<std::shared_ptr<engine::AudioClip>> clips, bool fadeOutWhenUp = false,
                                    bool playOffMouseUp = false) {
        engine::GameObject* go = Make("Key");
        go->GetTransform().SetPosition({0, 0, 5});
        go->AddComponent<engine::BoxCollider>();
        animator = go->AddComponentWith<engine::Animator>([](engine::Animator& a) {
            a.layers = {{"Base", {{"idle", 1, false, {}}, {"play-on", 1, false, {}}, {"play-off", 1, false, {}}}, "idle"}};
        });
        auto* key = go->AddComponentWith<IntrumentOneKeyOneNote>([&](IntrumentOneKeyOneNote& k) {
            k.noteAudios = std::move(clips);
            k.fadeOutWhenUp = fadeOutWhenUp;
            k.playOffMouseUp = playOffMouseUp;
        });
        Step();
        return key;
    }
    void Press() {
        world->GetInput().SetMousePosition(centre);
        world->GetInput().PressMouse(0);
        Step();
    }
    void Release() {
        world->GetInput().ReleaseMouse(0);
        Step();
    }
    static std::vector<std::shared_ptr<engine::AudioClip>> Clips(int n, float seconds = 2) {
        std::vector<std::shared_ptr<engine::AudioClip>> out;
        for (int i = 0; i < n; ++i) out.push_back(Clip("note" + std::to_string(i), seconds));
        return out;
    }
    static engine::AudioSource* Source(engine::GameObject* note) {
        return note ? note->GetComponent<engine::AudioSource>() : nullptr;
    }
    std::string State() const { return animator->GetCurrentAnimatorStateInfo(0).name; }
    float StateTime() const { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }
    size_t NoteObjects() const {
        size_t n = 0;
        for (engine::GameObject* go : world->Objects()) n += go->GetComponent<OneShotAudio>() != nullptr;
        return n;
    }
};

TEST_F(InstrumentKeyTest, PressesCycleThroughTheNotesEachOnItsOwnObject) {
    IntrumentOneKeyOneNote* key = MakeKey(Clips(3));
    std::vector<std::string> played;
    std::vector<engine::GameObject*> notes;
    for (int i = 0; i < 5; ++i) {
        Press();
        Release();
        engine::GameObject* note = key->LastNoteObject();
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(Source(note)->IsPlaying()) << "the copy plays the clip set right after it was made";
        played.push_back(Source(note)->clip->Name());
        notes.push_back(note);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"note0", "note1", "note2", "note0", "note1"}));
    EXPECT_EQ(key->NoteIndex(), 2);
    EXPECT_EQ(NoteObjects(), 5u) << "quick presses sound together";
    EXPECT_EQ(notes[0]->GetTransform().Parent(), nullptr);
    EXPECT_EQ(notes[0]->GetTransform().Position(), engine::Vector3(1, 2, 3)) << "at the template's own pose";
}

TEST_F(InstrumentKeyTest, ANoteEndsItsObjectWhenItsClipEnds) {
    IntrumentOneKeyOneNote* key = MakeKey(Clips(1, 0.2f));
    Press();
    engine::Ref<engine::GameObject> note(key->LastNoteObject());
    StepSeconds(0.2f);
    Step();
    EXPECT_FALSE(note);
    EXPECT_EQ(key->LastNoteObject(), nullptr);
}

TEST_F(InstrumentKeyTest, PressPressReleaseFadesOnlyTheNewestNote) {
    // Two presses without a release between them (a second finger on the part)
    // reach the key as two press hooks.
    IntrumentOneKeyOneNote* key = MakeKey(Clips(2), /*fadeOutWhenUp=*/true);
    key->OnPointerDown();
    engine::Ref<engine::GameObject> first(key->LastNoteObject());
    key->OnPointerDown();
    engine::Ref<engine::GameObject> second(key->LastNoteObject());
    ASSERT_NE(first, second);
    key->OnPointerUp();
    Step();
    EXPECT_TRUE(Source(first.Get())->IsPlaying() && Source(second.Get())->IsPlaying()) << "both notes sound";
    StepSeconds(0.1f + 16 * frameTime);
    Step(2);
    EXPECT_FALSE(second) << "faded and gone";
    ASSERT_TRUE(first);
    EXPECT_TRUE(Source(first.Get())->IsPlaying());
    EXPECT_EQ(Source(first.Get())->volume, 0.5f) << "the older note is untouched";
}

TEST_F(InstrumentKeyTest, PressAndReleaseThroughThePointerFadeTheNote) {
    IntrumentOneKeyOneNote* key = MakeKey(Clips(1), /*fadeOutWhenUp=*/true);
    Press();
    engine::Ref<engine::GameObject> note(key->LastNoteObject());
    ASSERT_TRUE(note);
    Release();
    StepSeconds(0.1f + 16 * frameTime);
    Step(2);
    EXPECT_FALSE(note);
}

TEST_F(InstrumentKeyTest, PlayOnRestartsOnEveryPress) {
    MakeKey(Clips(1));
    Press();
    EXPECT_EQ(State(), "play-on");
    EXPECT_LT(StateTime(), 0.05f);
    Release();
    Step(6);
    EXPECT_GT(StateTime(), 0.1f);
    Press();
    EXPECT_EQ(State(), "play-on");
    EXPECT_LT(StateTime(), 0.05f) << "the current state restarted from its start";
}

TEST_F(InstrumentKeyTest, PlayOffIsNotRestartedWhenItIsAlreadyCurrent) {
    IntrumentOneKeyOneNote* key = MakeKey(Clips(1), /*fadeOutWhenUp=*/false, /*playOffMouseUp=*/true);
    Press();
    Release();
    EXPECT_EQ(State(), "play-off");
    Step(6);
    const float before = StateTime();
    EXPECT_GT(before, 0.1f);
    key->OnPointerUp();
    EXPECT_EQ(State(), "play-off");
    EXPECT_EQ(StateTime(), before) << "goes on undisturbed";
}

TEST_F(InstrumentKeyTest, ReleaseAfterTheNoteHasEndedStartsNoFadeButStillPlaysOff) {
    IntrumentOneKeyOneNote* key = MakeKey(Clips(1, 0.1f), true, true);
    Press();
    StepSeconds(0.3f);
    ASSERT_EQ(key->LastNoteObject(), nullptr);
    Release();
    EXPECT_EQ(State(), "play-off");
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(InstrumentKeyTest, WithBothFlagsClearAReleaseDoesNothing) {
    IntrumentOneKeyOneNote* key = MakeKey(Clips(1));
    Press();
    engine::Ref<engine::GameObject> note(key->LastNoteObject());
    Step(3);
    const float time = StateTime();
    Release();
    EXPECT_EQ(State(), "play-on");
    EXPECT_GT(StateTime(), time);
    StepSeconds(1.0f);
    ASSERT_TRUE(note);
    EXPECT_EQ(Source(note.Get())->volume, 0.5f);
}

TEST_F(InstrumentKeyTest, AKeyWithoutClipsPlaysNothingAndSaysSo) {
    IntrumentOneKeyOneNote* key = MakeKey({});
    Press();
    EXPECT_EQ(NoteObjects(), 0u);
    EXPECT_EQ(key->LastNoteObject(), nullptr);
    EXPECT_EQ(State(), "idle");
    ASSERT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    EXPECT_NE(LogTexts(LogLevel::Error)[0].find("no note clips"), std::string::npos);
    Release();
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
}

TEST_F(InstrumentKeyTest, AListShortenedAfterPressesStartsAgainAtTheFirstNote) {
    IntrumentOneKeyOneNote* key = MakeKey(Clips(3));
    Press();
    Release();
    Press();
    Release();
    key->noteAudios.resize(1);
    Press();
    EXPECT_EQ(Source(key->LastNoteObject())->clip->Name(), "note0");
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace ardeno::game
