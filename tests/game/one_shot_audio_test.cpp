// The one-shot fade: after its wait, the volume steps from 1 to 0 over
// fade time / fixed step + 1 rendered frames, and the object is gone the frame after.
#include <gtest/gtest.h>

#include <cmath>

#include "game/one_shot_audio.h"
#include "platform/engine/audio/audio_source.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

class OneShotAudioTest : public testing::GameFixture {
protected:
    OneShotAudio* note = nullptr;
    engine::AudioSource* source = nullptr;

    void SetUp() override {
        engine::GameObject* go = Make("Note");
        source = go->AddComponentWith<engine::AudioSource>([](engine::AudioSource& s) {
            s.volume = 0.5f;
            s.playOnAwake = false;
        });
        note = go->AddComponentWith<OneShotAudio>([](OneShotAudio& a) { a._clip = Clip("long", 10); });
        Step();
    }
    // The volume after each frame until the object is gone (the frame it went
    // included, as -1).
    std::vector<float> VolumesUntilGone(int limit = 200) {
        engine::Ref<engine::GameObject> ref(note->GetGameObject());
        std::vector<float> out;
        for (int i = 0; i < limit && ref; ++i) {
            Step();
            out.push_back(ref ? source->volume : -1.0f);
        }
        return out;
    }
};

TEST_F(OneShotAudioTest, PlaysItsClipFromTheFirstFrame) {
    EXPECT_EQ(note->_audio.Get(), source);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->clip, note->_clip);
}

TEST_F(OneShotAudioTest, FadeOutTakesSixteenVolumeStepsAtTheDefaultFixedStep) {
    ASSERT_FLOAT_EQ(world->GetTime().fixedDeltaTime, 0.02f);
    note->FadeOut();
    EXPECT_EQ(source->volume, 0.5f) << "the wait is made even for 0 s";
    const std::vector<float> v = VolumesUntilGone();
    ASSERT_EQ(v.size(), 17u) << "16 fade frames, then the frame it is destroyed";
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(v[static_cast<size_t>(i)], 1.0f - static_cast<float>(i) / 15.0f, 1e-6f) << i;
    EXPECT_EQ(v[0], 1.0f) << "full volume on the first fade frame, whatever it was";
    EXPECT_EQ(v[15], 0.0f);
    EXPECT_EQ(v[16], -1.0f);
}

TEST_F(OneShotAudioTest, StepsArePerRenderedFrameWhateverTheFrameTime) {
    frameTime = 0.1f;  // five fixed steps per frame: still one volume step per frame
    note->FadeOut();
    EXPECT_EQ(VolumesUntilGone().size(), 17u);
}

TEST_F(OneShotAudioTest, DelayedFadeWaitsATenthOfASecondFirst) {
    frameTime = 0.05f;
    note->DelayedFaceOut();
    const std::vector<float> v = VolumesUntilGone();
    ASSERT_EQ(v.size(), 18u) << "one frame of wait, 16 fade frames (the first on the frame the wait ends), the destroy frame";
    EXPECT_EQ(v[0], 0.5f);
    EXPECT_EQ(v[1], 1.0f);
    EXPECT_EQ(v[16], 0.0f);
}

TEST_F(OneShotAudioTest, AFadeShorterThanOneFixedStepSilencesInOneFrame) {
    world->SetFixedDeltaTime(0.5f);  // 0.3 s is no whole step
    note->FadeOut();
    const std::vector<float> v = VolumesUntilGone();
    EXPECT_EQ(v, (std::vector<float>{0.0f, -1.0f})) << "volume 0 on its one frame, gone on the next";
}

TEST_F(OneShotAudioTest, TwoFadesAtOnceTheFirstToEndDestroysTheObject) {
    note->FadeOut();
    Step(5);
    note->FadeOut();
    EXPECT_EQ(VolumesUntilGone().size(), 12u);
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

TEST_F(OneShotAudioTest, WithoutAnAudioSourceTheNoteEndsAtOnce) {
    engine::GameObject* go = Make("Bare");
    go->AddComponent<OneShotAudio>();
    engine::Ref<engine::GameObject> ref(go);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(LogTexts(engine::LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace ardeno::game
