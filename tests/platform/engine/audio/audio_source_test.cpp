// Audio sources: a play clock in samples that moves with game time and pitch,
// clips that end by themselves, pause and resume, looping, and the mixer hook.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

class AudioSourceTest : public testing::WorldFixture {
protected:
    // A silent mono clip of the given length.
    static std::shared_ptr<AudioClip> Clip(float seconds, int frequency) {
        return AudioClip::Create("clip", static_cast<int>(std::lround(seconds * static_cast<float>(frequency))), 1,
                                 frequency);
    }
    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool playOnAwake = false) {
        return Make("source")->AddComponentWith<AudioSource>([&](AudioSource& s) {
            s.clip = clip;
            s.playOnAwake = playOnAwake;
        });
    }
};

TEST_F(AudioSourceTest, NonLoopingSourceStopsByItselfOnTheFrameTheClipEnds) {
    struct Case {
        float seconds;
        int frequency;
        float frameTime;
        float pitch;
        int framesToEnd;  // ceil(seconds / (pitch × frameTime))
    };
    const Case cases[] = {
        {1.0f, 1000, 0.1f, 1.0f, 10},
        {1.0f, 44100, 1.0f / 30.0f, 1.0f, 30},
        {1.0f, 48000, 0.1f, 2.0f, 5},
        {1.0f, 48000, 0.1f, 0.5f, 20},
        {0.25f, 22050, 0.1f, 1.0f, 3},  // ends inside the third frame
    };
    for (const Case& c : cases) {
        world.reset();  // one world at a time, so the current log stays valid
        world = std::make_unique<World>();
        world->GetLog().ClearSinks();
        world->GetLog().AddSink(log);
        frameTime = c.frameTime;
        AudioSource* s = Source(Clip(c.seconds, c.frequency));
        s->pitch = c.pitch;
        s->Play();
        Step(c.framesToEnd - 1);
        EXPECT_TRUE(s->IsPlaying()) << c.frequency << " Hz, pitch " << c.pitch;
        Step();
        EXPECT_FALSE(s->IsPlaying()) << c.frequency << " Hz, pitch " << c.pitch;
        EXPECT_EQ(s->TimeSamples(), 0) << "a clip that ended is back at its start";
    }
}

TEST_F(AudioSourceTest, PositionInSamplesMovesWithGameTimeAndPitch) {
    frameTime = 0.02f;
    AudioSource* s = Source(Clip(2.0f, 48000));
    s->pitch = 1.5f;
    s->Play();
    Step(3);
    EXPECT_EQ(s->TimeSamples(), 3 * 1440) << "0.02 s × 1.5 × 48000 per frame";
    EXPECT_FLOAT_EQ(s->Time(), 0.09f);
    s->pitch = 0.5f;
    Step();
    EXPECT_EQ(s->TimeSamples(), 3 * 1440 + 480);

    world->SetTimeScale(0);
    Step(4);
    EXPECT_EQ(s->TimeSamples(), 3 * 1440 + 480) << "no game time, no progress";
    world->SetTimeScale(1);

    s->SetTimeSamples(72000);
    EXPECT_EQ(s->TimeSamples(), 72000);
    s->SetTime(0.5f);
    EXPECT_EQ(s->TimeSamples(), 24000);
    EXPECT_TRUE(s->IsPlaying());
    s->SetTimeSamples(96000);
    EXPECT_EQ(s->TimeSamples(), 95999) << "a position past the end is clamped, with a warning";
    EXPECT_EQ(LogTexts(LogLevel::Warning).size(), 1u);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndResumeGoesOnFromIt) {
    frameTime = 0.1f;
    AudioSource* s = Source(Clip(2.0f, 1000));
    s->Play();
    Step(3);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    Step(5);
    EXPECT_EQ(s->TimeSamples(), 300);
    s->UnPause();
    Step(2);
    EXPECT_EQ(s->TimeSamples(), 500);

    s->Pause();
    s->SetTimeSamples(1200);  // a paused source moved, then started: it goes on from there
    s->Play();
    Step();
    EXPECT_EQ(s->TimeSamples(), 1300);
    s->Play();  // playing: restarts
    EXPECT_EQ(s->TimeSamples(), 0);
    Step();
    s->Stop();
    EXPECT_EQ(s->TimeSamples(), 0);
    s->SetTimeSamples(700);  // a stopped source starts where it was put
    s->Play();
    Step();
    EXPECT_EQ(s->TimeSamples(), 800);
}

TEST_F(AudioSourceTest, LoopingSourceWrapsAndNegativePitchPlaysBackwards) {
    frameTime = 0.3f;
    AudioSource* s = Source(Clip(1.0f, 1000));
    s->loop = true;
    s->Play();
    Step(4);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->TimeSamples(), 200);
    s->pitch = -1;
    Step();
    EXPECT_EQ(s->TimeSamples(), 900) << "backwards through the start of a looping clip";

    frameTime = 0.1f;
    s->loop = false;
    s->SetTimeSamples(500);
    Step(4);
    EXPECT_EQ(s->TimeSamples(), 100);
    Step();
    EXPECT_FALSE(s->IsPlaying()) << "a clip played backwards ends at its start";
}

// Plays its clip before its first frame and removes its object once the clip has
// stopped, as a short-lived sound object does.
class PlayThenVanish : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    void Start() override {
        auto* source = GetComponent<AudioSource>();
        source->clip = clip;
        source->Play();
    }
    void Update() override {
        if (!GetComponent<AudioSource>()->IsPlaying()) GetWorld()->Destroy(GetGameObject());
    }
};

TEST_F(AudioSourceTest, SoundObjectLivesExactlyAsLongAsItsClip) {
    frameTime = 0.1f;
    GameObject* go = Make("note");
    go->AddComponent<AudioSource>();
    go->AddComponentWith<PlayThenVanish>([](PlayThenVanish& p) { p.clip = Clip(0.5f, 8000); });
    Ref<GameObject> ref(go);
    Step(5);  // started at 0.1 s: still sounding at 0.5 s
    EXPECT_TRUE(ref);
    Step();   // 0.6 s: the half-second clip is over
    EXPECT_FALSE(ref);
    EXPECT_TRUE(LogTexts(LogLevel::Warning).empty()) << "a source added without a clip stays silent on enabling";
}

// Sets the pitch of the source on its object each time it is enabled, as a random
// pitch component does; the source's own enabling then plays at that pitch.
class PitchOnEnable : public Component {
public:
    float next = 1;
    void OnEnable() override {
        if (auto* source = GetComponent<AudioSource>()) source->pitch = next;
        next += 0.5f;
    }
};

TEST_F(AudioSourceTest, PlayOnAwakeStartsAtEachEnablingAndDisablingStops) {
    frameTime = 0.1f;
    AudioSource* s = Source(Clip(1.0f, 1000), /*playOnAwake=*/true);
    EXPECT_TRUE(s->IsPlaying());
    Step(2);
    EXPECT_EQ(s->TimeSamples(), 200);
    s->GetGameObject()->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->TimeSamples(), 0);
    s->GetGameObject()->SetActive(true);
    EXPECT_TRUE(s->IsPlaying()) << "every enabling plays, not only the first";
    EXPECT_EQ(s->TimeSamples(), 0);
    Step();
    EXPECT_EQ(s->TimeSamples(), 100);
    // Switching the source itself off and on does the same.
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    s->SetEnabled(true);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->TimeSamples(), 0);

    // Without playOnAwake an enabling stays silent; a disabled source cannot play.
    s->playOnAwake = false;
    s->GetGameObject()->SetActive(false);
    s->GetGameObject()->SetActive(true);
    EXPECT_FALSE(s->IsPlaying());
    s->GetGameObject()->SetActive(false);
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(LogTexts(LogLevel::Warning).size(), 1u);
}

TEST_F(AudioSourceTest, AReEnabledSoundPlaysAtThePitchDrawnForThatEnabling) {
    frameTime = 0.1f;
    GameObject* go = Make("note");
    auto* s = go->AddComponentWith<AudioSource>([&](AudioSource& a) { a.clip = Clip(10.0f, 1000); });
    go->AddComponent<PitchOnEnable>();  // enabled after the source: the same frame's pitch
    Step();
    EXPECT_FLOAT_EQ(s->pitch, 1);
    EXPECT_EQ(s->TimeSamples(), 100);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    Step();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->TimeSamples(), 150) << "restarted at the new pitch";
}

class Recorder : public AudioMixListener {
public:
    std::vector<AudioMixFrame> frames;
    void OnAudioMix(const AudioMixFrame& f) override { frames.push_back(f); }
};

TEST_F(AudioSourceTest, MixerListenerSeesWhatSoundsEachFrame) {
    frameTime = 0.1f;
    auto recorder = std::make_shared<Recorder>();
    world->GetSystem<AudioMixer>().AddListener(recorder);
    AudioSource* once = Source(Clip(0.25f, 1000));
    once->volume = 0.5f;
    once->Play();
    AudioSource* looped = Source(Clip(0.15f, 1000));
    looped->loop = true;
    looped->pitch = 2.0f;
    looped->Play();
    AudioSource* silent = Source(Clip(1.0f, 1000));
    (void)silent;
    Step(3);

    ASSERT_EQ(recorder->frames.size(), 3u);
    const auto& first = recorder->frames[0].segments;
    ASSERT_EQ(first.size(), 3u) << "the looped source wraps inside the first frame";
    EXPECT_EQ(first[0].source, once);
    EXPECT_DOUBLE_EQ(first[0].startSample, 0);
    EXPECT_NEAR(first[0].sampleCount, 100, 1e-3);
    EXPECT_FLOAT_EQ(first[0].volume, 0.5f);
    EXPECT_EQ(first[1].source, looped);
    EXPECT_NEAR(first[1].sampleCount, 150, 1e-3);
    EXPECT_NEAR(first[2].startSample, 0, 1e-3);
    EXPECT_NEAR(first[2].sampleCount, 50, 1e-3);
    EXPECT_FLOAT_EQ(first[2].pitch, 2.0f);

    const auto& last = recorder->frames[2].segments;
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last[0].source, once);
    EXPECT_NEAR(last[0].startSample, 200, 1e-3);
    EXPECT_NEAR(last[0].sampleCount, 50, 1e-3) << "only the clip's remaining samples sound";
    EXPECT_FALSE(once->IsPlaying());

    world->GetSystem<AudioMixer>().RemoveListener(recorder);
    Step();
    EXPECT_EQ(recorder->frames.size(), 3u);
}

}  // namespace
}  // namespace engine
