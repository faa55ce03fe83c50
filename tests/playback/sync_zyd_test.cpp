// Sound tracks and animators slaved to the player's frames, over the scripted codec.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/anim/animator.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/ui/gui.h"
#include "playback/register_types.h"
#include "playback/sync_zyd.h"
#include "playback/testing/player_fixture.h"

namespace ardeno::playback {
namespace {

// Runs SyncZyd against a player fed by the scripted codec and checks where it leaves sound tracks
// and animators. A test calls Player() first, because Sync() adds its component to the player's
// object and RunAt() writes into the player. The audio tests write the shown frame and the playing
// flag straight into the player and step the world once. The animator tests queue a frame in the
// codec and seek to it, because animators move only when the player raises OnNewModel.
class SyncZydTest : public testing::PlayerFixture {
protected:
    // Tests that need another frame count change its config before they call Player(), which opens
    // the sequence.
    testing::FakeCodec* fake = nullptr;
    PluginZyd* player = nullptr;
    SyncZyd* sync = nullptr;

    void SetUp() override {
        fake = &UseFake();
        // The scene file and designer change tests reach SyncZyd through world->Types(), which has
        // to know the type first.
        playback::RegisterTypes(*world);
    }
    // A player on the scripted sequence (30 fps) that plays nothing by itself.
    PluginZyd* Player(const std::string& sequence = "a.zyd") {
        player = MakePlayer([&](PluginZyd& z) {
            z._sequenceName = sequence;
            z._autoPlay = false;
        });
        return player;
    }
    // A silent track on an object of its own, paused at sample 0.
    engine::AudioSource* Track(const std::string& name, float seconds, int frequency) {
        engine::GameObject* go = Make(name);
        return go->AddComponentWith<engine::AudioSource>([&](engine::AudioSource& s) {
            // The length is given in samples: 10 s at 44100 Hz makes 441000. No data is set, as
            // the tests look only at positions and play states.
            s.clip = engine::AudioClip::Create(name, static_cast<int>(seconds * frequency), 1, frequency);
            s.playOnAwake = false;
        });
    }
    engine::Animator* Dancer(const std::string& name) {
        engine::GameObject* go = Make(name);
        return go->AddComponentWith<engine::Animator>([](engine::Animator& a) {
            // One layer with a single state; the one-frame test starts it again by the name Dance.
            a.layers = {engine::AnimatorLayer{"Base", {engine::AnimatorState{"Dance", 4.0f, false, {}}}, ""}};
        });
    }
    SyncZyd* Sync(std::vector<AudioSourceZyd> audio, std::vector<AnimationSourceZyd> animation = {},
                  int precisionMs = 100) {
        // The lists are moved into the component, so a test that wants to look at them afterwards
        // reads them from sync.
        sync = playerObject->AddComponentWith<SyncZyd>([&](SyncZyd& s) {
            s._audioSources = std::move(audio);
            s._animationSources = std::move(animation);
            s._audioPrecisionInMsec = precisionMs;
        });
        return sync;
    }
    // Puts the track at a sample and paused, shows frame f (playing or not) and runs
    // one frame: a paused source does not advance, so what the frame's sync did is
    // what the source shows afterwards.
    void RunAt(engine::AudioSource& track, int32_t f, int sample, bool playing = true) {
        // A source that was never started would not count as paused, and the audio cases assert
        // IsPaused() afterwards. Starting it first makes the Pause() below take hold.
        if (!track.IsPlaying()) track.Play();
        track.Pause();
        track.SetTimeSamples(sample);
        // Written directly, so the frame counts as shown without the codec delivering it and
        // without OnNewModel being raised.
        player->_lastModelId = f;
        player->SetIsPlaying(playing);
        Step();
    }
    // Position in the state on layer 0 as a fraction: 0 is its start, 1 its end.
    float AnimatorTime(const engine::Animator& a) const { return a.GetCurrentAnimatorStateInfo(0).normalizedTime; }
};

TEST_F(SyncZydTest, DefaultsHoldOneEmptyEntryOfEachKind) {
    SyncZyd s;
    EXPECT_EQ(s._audioPrecisionInMsec, 100);
    ASSERT_EQ(s._audioSources.size(), 1u);
    EXPECT_FALSE(s._audioSources[0].audioSource);
    EXPECT_EQ(s._audioSources[0].startOnFrame, 0);
    ASSERT_EQ(s._animationSources.size(), 1u);
    EXPECT_FALSE(s._animationSources[0].animationSource);
    EXPECT_FALSE(s._debugInfo);
}

// Where the audio pass leaves one source, from the frame shown and the source's
// position before the frame. Sequence at 30 fps.
struct AudioCase {
    const char* what;
    float clipSeconds;
    int frequency;
    // The sequence frame on which sample 0 of the clip falls; frames before it leave the source
    // paused.
    int32_t startOnFrame;
    int32_t frame;
    int sampleBefore;
    bool sequencePlaying;
    bool expectPlaying;
    // Equals sampleBefore when the source is paused or its drift is within the precision.
    // Otherwise it is (frame - startOnFrame) * frequency / 30.
    int expectSample;
};
// GoogleTest finds this overload by argument lookup and prints the label for a failing case
// instead of the struct's bytes.
void PrintTo(const AudioCase& c, std::ostream* os) { *os << c.what; }

class SyncAudioCases : public SyncZydTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(SyncAudioCases, AudioPassPausesPlaysAndMovesTheSource) {
    const AudioCase& c = GetParam();
    Player();
    engine::AudioSource* track = Track("Track", c.clipSeconds, c.frequency);
    Sync({{engine::Ref<engine::AudioSource>(track), c.startOnFrame}});
    RunAt(*track, c.frame, c.sampleBefore, c.sequencePlaying);
    EXPECT_EQ(track->IsPlaying(), c.expectPlaying) << c.what;
    // The source has to be paused and not merely silent: a stopped source would lose the position
    // that the next check reads.
    EXPECT_EQ(track->IsPaused(), !c.expectPlaying) << c.what << ": paused, keeping its position";
    EXPECT_EQ(track->TimeSamples(), c.expectSample) << c.what;
}

// At 44100 Hz one frame is 1470 samples, so frame 45 belongs to sample 66150 and the default 100
// ms precision is 4410 samples. Offsets of 2205 and 4410 stay, 6615 is corrected, so the
// comparison is strict. A 10 s clip has 441000 samples: frame 299 gives 439530 and plays, frame
// 300 gives 441000 and pauses. For the wrapping case, 48000 * 89479 would become 24704 in 32 bits,
// which is sample 823. In the last case the offset is 2147483658, 11 above the largest int32_t.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncAudioCases,
    ::testing::Values(
        AudioCase{"sequence not playing", 10, 44100, 0, 45, 1234, false, false, 1234},
        AudioCase{"before startOnFrame", 10, 44100, 100, 50, 0, true, false, 0},
        AudioCase{"at startOnFrame: sample 0", 10, 44100, 100, 100, 0, true, true, 0},
        AudioCase{"after startOnFrame", 10, 44100, 100, 130, 0, true, true, 44100},
        AudioCase{"frame 299 of a 10 s clip plays", 10, 44100, 0, 299, 0, true, true, 299 * 1470},
        AudioCase{"frame 300 is the clip's end", 10, 44100, 0, 300, 5, true, false, 5},
        AudioCase{"far past the clip's end", 10, 44100, 0, 5000, 5, true, false, 5},
        AudioCase{"48 kHz, offset 45: sample 72000", 2, 48000, 0, 45, 0, true, true, 72000},
        AudioCase{"drift 0.05 s is left alone", 10, 44100, 0, 45, 66150 - 2205, true, true, 66150 - 2205},
        AudioCase{"drift of exactly the precision is left alone", 10, 44100, 0, 45, 66150 + 4410, true, true,
                  66150 + 4410},
        AudioCase{"drift 0.15 s behind moves to the exact sample", 10, 44100, 0, 45, 66150 - 6615, true, true, 66150},
        AudioCase{"drift 0.15 s ahead moves to the exact sample", 10, 44100, 0, 45, 66150 + 6615, true, true, 66150},
        // 48000 × 89479 wraps in 32 bits to a small positive sample inside the clip;
        // in 64 bits it lies far beyond the clip's end.
        AudioCase{"a product beyond 32 bits is past the end", 1, 48000, 0, 89479, 7, true, false, 7},
        AudioCase{"a frame offset beyond 32 bits is past the end", 1, 48000, -2147483647 - 1, 10, 7, true, false,
                  7}));

TEST_F(SyncZydTest, PreciseDriftIsTakenFromTheDesignersMilliseconds) {
    Player();
    engine::AudioSource* track = Track("Track", 10, 44100);
    Sync({{engine::Ref<engine::AudioSource>(track), 0}}, {}, 20);
    // 20 ms is 882 samples at 44100 Hz, so 1323 samples of drift lie outside the precision and the
    // 441 of the second run inside it.
    RunAt(*track, 45, 66150 - 1323);  // 0.03 s
    EXPECT_EQ(track->TimeSamples(), 66150) << "20 ms precision corrects a 30 ms drift";
    RunAt(*track, 45, 66150 - 441);  // 0.01 s
    EXPECT_EQ(track->TimeSamples(), 66150 - 441);
}

TEST_F(SyncZydTest, PlayingSourceWithinThePrecisionPlaysOnUndisturbedUntilTheClipsEnd) {
    Player();
    engine::AudioSource* track = Track("Track", 2, 44100);  // 60 frames long
    Sync({{engine::Ref<engine::AudioSource>(track), 0}});
    // 0.05 s ahead of the sequence: within the precision, so never repositioned (a
    // move would snap it onto the frame's sample).
    RunAt(*track, 0, 2205);
    // Each step adds 1470 samples to a playing source, so the lead of 2205 stays constant. A
    // reposition would put the source on f * 1470 and fail the check by the whole lead. The
    // tolerance of one sample is for rounding.
    for (int32_t f = 1; f < 50; ++f) {
        player->_lastModelId = f;
        Step();
        ASSERT_TRUE(track->IsPlaying()) << "frame " << f;
        ASSERT_NEAR(track->TimeSamples(), 2205 + f * 1470, 1) << "frame " << f;
    }
    // Frame 60 belongs to sample 88200, exactly the clip's length. The source itself has only
    // reached about 74235, so it is the shown frame that stops it and not the sound running out.
    player->_lastModelId = 60;
    Step();
    EXPECT_FALSE(track->IsPlaying()) << "the clip's end";
}

TEST_F(SyncZydTest, EmptyEntriesAreSkippedAndEveryListedSourceIsDriven) {
    Player();
    engine::AudioSource* a = Track("A", 10, 44100);
    engine::AudioSource* b = Track("B", 10, 22050);
    // The empty entry stands in the middle, so a pass that stopped there instead of skipping it
    // would leave the second track silent.
    Sync({{engine::Ref<engine::AudioSource>(a), 0}, {}, {engine::Ref<engine::AudioSource>(b), 15}});
    // Only the first track is positioned and started here; the second has never played, so the
    // sync pass has to start it as well as move it.
    RunAt(*a, 45, 0);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(a->TimeSamples(), 66150);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_EQ(b->TimeSamples(), 22050) << "30 frames after its start at 22050 Hz";
    // An entry without a source is not an error, unlike a source without a clip.
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

TEST_F(SyncZydTest, WithoutAnOpenSequenceSourcesArePausedAndTheReadoutShowsNoDrift) {
    player = MakePlayer([](PluginZyd& z) { z._autoPlay = false; });  // no sequence: Framerate 0
    engine::AudioSource* track = Track("Track", 10, 44100);
    Sync({{engine::Ref<engine::AudioSource>(track), 0}});
    sync->_debugInfo = true;
    track->Play();
    player->SetIsPlaying(true);  // a caller may write the flag without a sequence
    player->_lastModelId = 45;
    Step();
    EXPECT_TRUE(track->IsPaused());
    // Read after the first step, because the source was started above and the sync had to pause it
    // first. From then on the position must not change.
    const int position = track->TimeSamples();
    Step(3);
    EXPECT_TRUE(track->IsPaused());
    EXPECT_EQ(track->TimeSamples(), position);
    const auto& items = world->GetSystem<engine::Gui>().DrawList();
    ASSERT_EQ(items.size(), 1u);
    // With a frame rate of 0 a frame has no time in seconds, so the readout shows dashes in place
    // of a number.
    EXPECT_EQ(items[0].text, "Audio Sync 01: --sec\n");
}

TEST_F(SyncZydTest, SourceWithoutAClipStaysPausedWithOneErrorLine) {
    Player();
    engine::AudioSource* track = Track("Silent", 1, 44100);
    track->clip = nullptr;
    Sync({{engine::Ref<engine::AudioSource>(track), 0}});
    player->SetIsPlaying(true);
    player->_lastModelId = 3;
    // Three frames but one expected line: the missing clip is reported once, not on every frame.
    Step(3);
    EXPECT_FALSE(track->IsPlaying());
    const auto errors = LogTexts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "SyncZyd on 'Player': the audio source on 'Silent' (entry 0) has no clip; it stays paused");
}

TEST_F(SyncZydTest, ReadoutDrawsOneLinePerListedSourceAtItsCountersPlace) {
    Player();
    engine::AudioSource* a = Track("A", 10, 44100);
    engine::AudioSource* c = Track("C", 10, 44100);
    Sync({{engine::Ref<engine::AudioSource>(a), 0}, {}, {engine::Ref<engine::AudioSource>(c), 15}});
    sync->_debugInfo = true;
    // Not playing: the sources are paused where they are, so the drift is exact.
    a->SetTimeSamples(63945);  // 1.45 s against the frame's 1.50 s
    c->SetTimeSamples(55125);  // 1.25 s against (45 - 15) / 30 = 1.00 s
    player->_lastModelId = 45;
    Step();
    const auto& items = world->GetSystem<engine::Gui>().DrawList();
    // Lines are 18 apart and placed by list index: entry 0 at y = 38, entry 2 at 38 + 2 * 18 = 74.
    // The number in the text is the index plus one, so the third entry reads 03.
    ASSERT_EQ(items.size(), 2u) << "the empty second entry draws nothing but keeps its line";
    EXPECT_EQ(items[0].element, engine::GuiElement::Label);
    EXPECT_EQ(items[0].rect, (engine::Rect{10, 38, 200, 20}));
    // The drift is the sequence's time minus the sound's, so it is positive when the sound lags
    // (1.50 - 1.45) and negative when it leads (1.00 - 1.25).
    EXPECT_EQ(items[0].text, "Audio Sync 01: 00.05sec\n");
    EXPECT_EQ(items[1].rect, (engine::Rect{10, 74, 200, 20}));
    EXPECT_EQ(items[1].text, "Audio Sync 03: -00.25sec\n");

    sync->_debugInfo = false;
    Step();
    EXPECT_TRUE(world->GetSystem<engine::Gui>().DrawList().empty());
}

TEST_F(SyncZydTest, AnimatorsStandStillAndFollowEachShownFrame) {
    fake->config->nbFrames = 300;
    Player();
    engine::Animator* dancer = Dancer("Dancer");
    // The leading empty entry has to be skipped for the animator behind it to be driven.
    Sync({}, {{}, {engine::Ref<engine::Animator>(dancer)}});
    // The animator's own speed is set to 0 here, so afterwards it changes only when a new frame is
    // shown.
    Step();
    EXPECT_EQ(dancer->speed, 0.0f);
    for (int32_t frame : {150, 299}) {
        fake->Queue(frame);
        player->GotoFrame(frame);
        Step();  // shown: OnNewModel
        // The divisor is the frame count minus one: of 300 frames, frame 150 gives 150 / 299 and
        // frame 299 gives exactly 1.
        EXPECT_FLOAT_EQ(AnimatorTime(*dancer), frame / 299.0f);
    }
    EXPECT_FLOAT_EQ(AnimatorTime(*dancer), 1.0f) << "the last frame ends the animation";
    Step(10);  // no new frame: the animator keeps the last frame shown
    EXPECT_FLOAT_EQ(AnimatorTime(*dancer), 1.0f);
}

TEST_F(SyncZydTest, OneFrameSequenceNormalizesByOneNotZero) {
    // The frame count minus one is 0 here, and 0 / 0 would be NaN. The divisor is held at 1, so
    // frame 0 gives 0 / 1 = 0.
    fake->config->nbFrames = 1;
    Player();
    engine::Animator* dancer = Dancer("Dancer");
    Sync({}, {{engine::Ref<engine::Animator>(dancer)}});
    Step();
    dancer->Play("Dance", -1, 0.5f);  // elsewhere, so the new frame must move it
    fake->Queue(0);
    player->GotoFrame(0);
    Step();
    const float t = AnimatorTime(*dancer);
    EXPECT_FALSE(std::isnan(t));
    EXPECT_EQ(t, 0.0f);
    EXPECT_TRUE(LogTexts(engine::LogLevel::Warning).empty()) << "a time of 0 / 0 would be refused by the animator";
}

TEST_F(SyncZydTest, DesignerChangeSwitchesOffPlayOnStartAndLoop) {
    Player();
    engine::AudioSource* track = Track("Track", 1, 44100);
    track->playOnAwake = true;
    track->loop = true;
    Sync({{engine::Ref<engine::AudioSource>(track), 0}});
    // Goes through the type registry, as a designer's edit does, because a plain assignment to the
    // field would notify nobody. The field changed has nothing to do with the sources, yet both
    // flags are cleared.
    world->Types().SetField(*sync, "_audioPrecisionInMsec", 50, engine::FieldContext{*world, playerObject, {}});
    EXPECT_FALSE(track->playOnAwake);
    EXPECT_FALSE(track->loop);
}

TEST_F(SyncZydTest, DestructionRemovesTheNewModelHandler) {
    Player();
    engine::Animator* dancer = Dancer("Dancer");
    Sync({}, {{engine::Ref<engine::Animator>(dancer)}});
    // Counted before the first step, since SyncZyd adds its handler during that step and not when
    // it is attached.
    const std::size_t before = player->OnNewModel.Count();
    Step();
    EXPECT_EQ(player->OnNewModel.Count(), before + 1);
    world->Destroy(sync);
    // Destroy() takes effect with the frame, so the handler is counted again only after a step.
    Step();
    EXPECT_EQ(player->OnNewModel.Count(), before);
    fake->Queue(40);
    player->GotoFrame(40);
    Step();  // raising the event after the handler went must not reach it
    EXPECT_EQ(AnimatorTime(*dancer), 0.0f);
}

TEST_F(SyncZydTest, SceneFileSetsEveryDesignerField) {
    Player();
    Track("Track", 1, 44100);
    Dancer("Dancer");
    engine::FieldContext ctx{*world, playerObject, {}};
    // The track and the dancer are made before this call because the JSON names objects, and the
    // names are looked up in the world while the fields are read.
    auto* s = dynamic_cast<SyncZyd*>(world->Types().Create("SyncZyd", *playerObject, engine::Json::parse(R"({
        "_audioPrecisionInMsec": 40,
        "_audioSources": [{"audioSource": "Track", "startOnFrame": 12}, {}],
        "_animationSources": [{"animationSource": "Dancer"}],
        "_debugInfo": true})"), ctx));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_audioPrecisionInMsec, 40);
    ASSERT_EQ(s->_audioSources.size(), 2u);
    // The name of an object resolves to the component of the wanted type on it.
    EXPECT_EQ(s->_audioSources[0].audioSource.Get(), world->Find("Track")->GetComponent<engine::AudioSource>());
    EXPECT_EQ(s->_audioSources[0].startOnFrame, 12);
    EXPECT_FALSE(s->_audioSources[1].audioSource);
    ASSERT_EQ(s->_animationSources.size(), 1u);
    EXPECT_TRUE(s->_animationSources[0].animationSource);
    EXPECT_TRUE(s->_debugInfo);
    EXPECT_THROW(world->Types().Create("SyncZyd", *playerObject,
                                       engine::Json::parse(R"({"_audioSources": [{"startOnFrme": 1}]})"), ctx),
                 engine::FieldError)
        << "a misspelt key is refused, not ignored";

    // A copy carries the designer's values with it, without being attached to any object.
    SyncZyd copy(*s);
    EXPECT_EQ(copy._audioSources[0].startOnFrame, 12);
    EXPECT_EQ(copy._audioPrecisionInMsec, 40);
}

}  // namespace
}  // namespace ardeno::playback
