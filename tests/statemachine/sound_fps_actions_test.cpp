// Frame rate and sound: GetFPS, AudioFadeOut and the one-shot PlaySound2D.
#include <gtest/gtest.h>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/media/sprite.h"
#include "statemachine/audio_fade_out.h"
#include "statemachine/get_fps.h"
#include "statemachine/play_sound_2d.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using fsm::VariableType;
using Lines = std::vector<std::string>;

class SoundFpsActionsTest : public testing::ActionFixture {};

TEST_F(SoundFpsActionsTest, GetFpsEverySecondUpdatesOnceASecond) {
    frameTime = 1.0f / 60.0f;
    fsm::StateMachine* m = nullptr;
    OneAction<GetFPS>(Make("Fps"), [](GetFPS& a) {
        a.storeFloat.UseVariable("fps");
        a.everySecond = true;
    }, [&](fsm::StateMachine& sm) {
        sm.AddVariable("fps", VariableType::Float).Set(-1.0f);
        m = &sm;
    });
    fsm::Variable* fps = m->FindVariable("fps");
    Step(55);
    EXPECT_EQ(fps->GetAs<float>(), -1.0f);
    Step(10);  // a second has passed
    EXPECT_NEAR(fps->GetAs<float>(), 60.0f, 0.01f);
    fps->Set(-1.0f);
    Step(45);
    EXPECT_EQ(fps->GetAs<float>(), -1.0f) << "not again within the same second";
    Step(15);
    EXPECT_NEAR(fps->GetAs<float>(), 60.0f, 0.01f);
    EXPECT_EQ(m->ActiveStateName(), "Run");
}

TEST_F(SoundFpsActionsTest, GetFpsWritesEveryFrameWithoutEverySecond) {
    frameTime = 0.05f;
    fsm::StateMachine* m = nullptr;
    OneAction<GetFPS>(Make("Fps"), [](GetFPS& a) { a.storeFloat.UseVariable("fps"); },
                      [&](fsm::StateMachine& sm) { m = &sm; sm.AddVariable("fps", VariableType::Float); });
    for (int i = 0; i < 3; ++i) {
        m->FindVariable("fps")->Set(-1.0f);
        Step();
        EXPECT_NEAR(m->FindVariable("fps")->GetAs<float>(), 20.0f, 0.01f);
    }
}

TEST_F(SoundFpsActionsTest, AudioFadeOutStepsTheVolumeDownAndStopsOnTheLastFrame) {
    frameTime = 0.5f;
    engine::GameObject* speaker = Make("Speaker");
    auto* source = speaker->AddComponentWith<engine::AudioSource>([](engine::AudioSource& s) {
        s.clip = engine::AudioClip::Create("tune", 10000, 1, 1000);
        s.volume = 0.8f;
    });
    fsm::StateMachine* m = OneAction<AudioFadeOut>(speaker, [](AudioFadeOut& a) { a.fadeOutTime = 2.0f; })->Fsm();
    ASSERT_TRUE(source->IsPlaying());
    for (float expected : {0.6f, 0.4f, 0.2f}) {
        Step();
        EXPECT_NEAR(source->volume, expected, 1e-6f);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(m->ActiveStateName(), "Run");
    }
    Step();
    EXPECT_EQ(source->volume, 0.0f);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(m->ActiveStateName(), "Done");
    EXPECT_TRUE(source->IsAlive());
}

TEST_F(SoundFpsActionsTest, AudioFadeOutWithoutASourceNamesTheVariableAndFinishes) {
    engine::GameObject* mute = Make("Mute");
    fsm::StateMachine* m = nullptr;
    OneAction<AudioFadeOut>(Make("Fader"), [](AudioFadeOut& a) {
        a.gameObject.ownerOption = fsm::OwnerDefault::Option::SpecifyGameObject;
        a.gameObject.gameObject.UseVariable("speaker");
        a.fadeOutTime = 1.0f;
    }, [&](fsm::StateMachine& sm) {
        sm.AddVariable("speaker", VariableType::GameObject).Set(fsm::ObjectRef(mute));
        m = &sm;
    });
    Take();
    Step();
    EXPECT_EQ(Take(), Lines{"info: speaker got no AudioSource!"});
    EXPECT_EQ(m->ActiveStateName(), "Done");
}

TEST_F(SoundFpsActionsTest, PlaySound2DLeavesAnObjectThatGoesOneSecondAfterTheClip) {
    frameTime = 0.5f;
    auto clip = engine::AudioClip::Create("ding", 3000, 1, 1000);  // 3 s
    fsm::StateMachine* m = OneAction<PlaySound2D>(Make("Player"), [&](PlaySound2D& a) {
        a.clip.SetValue(clip);
        a.volume = 0.7f;
    })->Fsm();
    Step();  // entered at 0.5 s
    engine::GameObject* sound = world->Find(PlaySound2D::kObjectName);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetTransform().Position(), engine::Vector3(0));
    auto* source = sound->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->clip, clip);
    EXPECT_EQ(source->volume, 0.7f);
    EXPECT_EQ(source->spatialBlend, 0.0f);
    EXPECT_EQ(m->ActiveStateName(), "Done");
    engine::Ref<engine::GameObject> ref(sound);
    StepSeconds(3.5f);  // 4.0 s: the clip has ended, the object is still there
    EXPECT_TRUE(ref);
    EXPECT_FALSE(source->IsPlaying());
    Step();  // 4 s after it was made
    EXPECT_FALSE(ref);
}

TEST_F(SoundFpsActionsTest, PlaySound2DWithoutAClipWarnsAndMakesNothing) {
    auto sprite = std::make_shared<engine::Sprite>();
    OneAction<PlaySound2D>(Make("Player"));
    OneAction<PlaySound2D>(Make("Player2"), [&](PlaySound2D& a) { a.clip.SetValue(sprite); });
    Take();
    Step();
    EXPECT_EQ(Take(), (Lines{"warning: User : Run : PlaySound2D : Missing Audio Clip!",
                             "warning: User : Run : PlaySound2D : Missing Audio Clip!"}));
    EXPECT_EQ(world->Find(PlaySound2D::kObjectName), nullptr);
}

}  // namespace
}  // namespace ardeno::statemachine
