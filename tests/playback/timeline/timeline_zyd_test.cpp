// Sequences on timelines: the track's mixer step, the clip behaviour's set-up and
// pause, and the timeline player, over the scripted codec.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>

#include "platform/engine/anim/playable_director.h"
#include "platform/engine/anim/timeline_file.h"
#include "platform/engine/core/require.h"
#include "platform/engine/reflect/field_readers.h"
#include "playback/register_types.h"
#include "playback/testing/player_fixture.h"
#include "playback/timeline/playable_zyd.h"
#include "playback/timeline/timeline_player.h"
#include "playback/timeline/track_zyd.h"

namespace ardeno::playback {
namespace {

// Checks how clips on a timeline drive the player, mostly by comparing the calls that reach the
// scripted codec. When the director starts, the track's mixer step fills unset frame ranges in the
// clips' templates, and running behaviours are then copied from them. The first processed frame
// with a bound player sets the speed, seeks and starts it; pausing the director or leaving the
// clip pauses it. Clips are therefore added and given their ranges before the director plays.
// Calls() empties the list it returns, so a check sees only what happened since the last look.
class TimelineZydTest : public testing::PlayerFixture {
protected:
    testing::FakeCodec* fake = nullptr;
    PluginZyd* player = nullptr;
    engine::PlayableDirector* director = nullptr;
    // Two tests hand this same asset to a second director, so the clips and their templates are
    // shared between both.
    std::shared_ptr<engine::TimelineAsset> timeline = std::make_shared<engine::TimelineAsset>("Show");
    std::shared_ptr<TrackZyd> track;

    void SetUp() override {
        fake = &UseFake();
        playback::RegisterTypes(*world);
        track = timeline->CreateTrack<TrackZyd>("Sequence");
    }
    // The player and the director on one object; the track bound to the player.
    void Build(float rangeMin = 0, float rangeMax = -1, bool bind = true) {
        // A rangeMax of -1 leaves the player's range open to the end of the sequence, so with 250
        // frames a clip is given 0 to 249.
        player = MakePlayer([&](PluginZyd& z) {
            z._sequenceName = "a.zyd";
            z._autoPlay = false;
            z._activeRangeMin = rangeMin;
            z._activeRangeMax = rangeMax;
        });
        director = playerObject->AddComponentWith<engine::PlayableDirector>(
            [&](engine::PlayableDirector& d) { d.playableAsset = timeline; });
        if (bind) director->SetGenericBinding(track, player);
        // Lets the player get through its first frame, so that the codec calls made while opening
        // are dropped below and do not mix with the timeline's.
        Step();
        fake->clearCalls();
    }
    PlayableZyd& Clip(double start, double duration, const std::string& name = "Intro") {
        engine::TimelineClip& clip = track->CreateSequenceClip(start, duration);
        clip.displayName = name;
        // The reference stays valid after the cast pointer is gone, and when more clips are added,
        // because the clip's asset pointer owns the object.
        return *std::dynamic_pointer_cast<PlayableZyd>(clip.asset);
    }
    // The scripted codec's calls since the last look, emptying the list.
    std::string Calls() {
        std::string c = fake->Calls();
        fake->clearCalls();
        return c;
    }
};

TEST_F(TimelineZydTest, TrackDeclaresItsBindingAndClipType) {
    EXPECT_EQ(track->bindingType, "PluginZyd");
    EXPECT_EQ(TrackZyd::kTrackColor, engine::Color(1, 1, 1, 1));
    PlayableZyd& clip = Clip(0, 1);
    // First 0 with last -1 is the mark of an unset range, which the mixer step replaces.
    EXPECT_EQ(clip.sequenceZyd.firstFrame, 0);
    EXPECT_EQ(clip.sequenceZyd.lastFrame, -1);
    PlayableZyd& other = Clip(1, 1);
    EXPECT_NE(&clip.sequenceZyd, &other.sequenceZyd) << "every new clip has a template of its own";
}

TEST_F(TimelineZydTest, MixerFillsAnUnsetRangeFromTheDirectorObjectsPlayer) {
    PlayableZyd& fresh = Clip(0, 10);
    PlayableZyd& set = Clip(10, 5, "Outro");
    set.sequenceZyd.firstFrame = 40;
    set.sequenceZyd.lastFrame = 60;
    // The track is bound elsewhere: the range still comes from the director's object.
    engine::GameObject* other = Make("Other");
    // The director's object gets the range 10 to 99 and the other player 3 to 4, so the values
    // found in the clip tell which player was asked.
    Build(10, 99, false);
    PluginZyd* otherPlayer = other->AddComponentWith<PluginZyd>([](PluginZyd& z) {
        z._activeRangeMin = 3;
        z._activeRangeMax = 4;
    });
    director->SetGenericBinding(track, otherPlayer);
    // No step follows: the ranges and clip times are already filled in when Play() returns.
    director->Play();
    EXPECT_EQ(fresh.sequenceZyd.firstFrame, 10);
    EXPECT_EQ(fresh.sequenceZyd.lastFrame, 99);
    EXPECT_DOUBLE_EQ(fresh.clipstarttime, 0);
    EXPECT_DOUBLE_EQ(fresh.clipendtime, 10);
    EXPECT_EQ(set.sequenceZyd.firstFrame, 40) << "a range set already is kept";
    EXPECT_EQ(set.sequenceZyd.lastFrame, 60);
    EXPECT_DOUBLE_EQ(set.clipstarttime, 10);
    // The end is start plus duration, 10 + 5.
    EXPECT_DOUBLE_EQ(set.clipendtime, 15);
}

TEST_F(TimelineZydTest, DefaultRangeFillsTheWholeSequence) {
    fake->config->nbFrames = 250;
    PlayableZyd& clip = Clip(0, 10);
    Build();
    director->Play();
    EXPECT_EQ(clip.sequenceZyd.firstFrame, 0);
    // The last frame is an index, one less than the frame count.
    EXPECT_EQ(clip.sequenceZyd.lastFrame, 249);
}

TEST_F(TimelineZydTest, BehavioursAreCopiesMadeAfterTheMixerStep) {
    PlayableZyd& clip = Clip(0, 10);
    Build(10, 99);
    director->Play();
    Step();
    // Frame 10 is in the template only after the mixer step. A behaviour copied earlier would
    // still hold the unset range and seek to frame 0.
    EXPECT_NE(Calls().find("GotoFrame(7,10)"), std::string::npos) << "the copy carries the range filled in";
    EXPECT_EQ(clip.sequenceZyd.Armed(), false) << "the template itself never runs";
}

// The speed ratio (E - firstFrame) / (duration × frame rate), E being lastFrame when
// the range runs forward from a frame of the sequence, else the frame count.
struct SpeedCase {
    const char* what;
    // The range written into the clip; 0 and -1 leave it unset for the mixer step to fill.
    int32_t first, last;
    double duration;
    float expectSpeed;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.what; }

class TimelineSpeedCases : public TimelineZydTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(TimelineSpeedCases, FirstProcessedFrameSetsTheSpeedSeeksAndPlays) {
    const SpeedCase& c = GetParam();
    fake->config->nbFrames = 300;
    PlayableZyd& clip = Clip(0, c.duration);
    clip.sequenceZyd.firstFrame = c.first;
    clip.sequenceZyd.lastFrame = c.last;
    Build();
    director->Play();
    // A single step is the first processed frame, so the list holds the set-up and nothing after
    // it.
    Step();
    EXPECT_FLOAT_EQ(player->SpeedRatio(), c.expectSpeed) << c.what;
    // The whole list is compared, so a call too many or in another order fails as well.
    // std::to_string writes six decimals, the form the scripted codec records.
    EXPECT_EQ(Calls(), "SetSpeed(7," + std::to_string(c.expectSpeed) + ")\nGotoFrame(7," + std::to_string(c.first) +
                           ")\nPlay(7,1)\n")
        << c.what << ": the ratio reaches the open sequence at once, then the seek and the start";
    EXPECT_TRUE(player->IsPlaying());
}

// With 300 frames at 30 fps, a 10 s clip covers 300 frames of time. Range 0 to 150 gives 150 /
// 300. For 20 to 20 and 50 to 20 the end becomes 300, giving 280 / 300 and 250 / 300; from -30 it
// is (300 + 30) / 300 = 1.1. The unset range is first filled with 0 to 299 from the player, so
// over 5 s the ratio is 299 / 150.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineSpeedCases,
    ::testing::Values(SpeedCase{"150 frames over 10 s at 30 fps", 0, 150, 10, 0.5f},
                      SpeedCase{"equal frames use the frame count", 20, 20, 10, 280.0f / 300.0f},
                      SpeedCase{"reversed frames use the frame count", 50, 20, 10, 250.0f / 300.0f},
                      SpeedCase{"a negative first frame uses the frame count", -30, 60, 10, 330.0f / 300.0f},
                      SpeedCase{"an unset range takes the player's first", 0, -1, 5, 299.0f / 150.0f}));

TEST_F(TimelineZydTest, SetUpRunsOnTheFirstProcessedFrameOnlyAndTimeJumpsDoNotMoveTheSequence) {
    PlayableZyd& clip = Clip(0, 10);
    clip.sequenceZyd.lastFrame = 150;
    Build();
    director->Play();
    Step();
    // Taking the calls here also empties the list, so the later comparison with an empty string
    // covers only the steps after the set-up.
    EXPECT_NE(Calls().find("GotoFrame(7,0)"), std::string::npos);
    Step(5);
    director->SetTime(6.0);  // still inside the clip, which neither stops nor starts
    Step(5);
    EXPECT_EQ(Calls(), "") << "the sequence plays on at its own speed";
    EXPECT_TRUE(player->IsPlaying());
    // One information line for the one set-up, naming the frames and the speed.
    int lines = 0;
    // The prefix must stand at position 0, which leaves out other information lines in the log.
    for (const auto& t : LogTexts(engine::LogLevel::Info))
        if (t.find("TimelineBehaviourZyd: clip '") == 0) {
            ++lines;
            EXPECT_NE(t.find("' plays frames 0 to 150 of '"), std::string::npos) << t;
            // 150 frames over 10 s at 30 fps: 150 / 300.
            EXPECT_NE(t.find("' at speed 0.5"), std::string::npos) << t;
        }
    EXPECT_EQ(lines, 1);
}

TEST_F(TimelineZydTest, PauseStopsThePlayerAndResumeRestartsAtTheFirstFrame) {
    PlayableZyd& clip = Clip(0, 10);
    clip.sequenceZyd.firstFrame = 12;
    clip.sequenceZyd.lastFrame = 72;
    Build();
    director->Play();
    Step(3);
    Calls();
    director->Pause();
    // The pause reaches the codec inside Pause(), without waiting for a step.
    EXPECT_EQ(Calls(), "Play(7,0)\n");
    EXPECT_FALSE(player->IsPlaying());
    director->Resume();
    Step();
    // (72 - 12) / (10 * 30) = 0.2. The seek goes back to frame 12 and not to the frame on which
    // the sequence was paused.
    EXPECT_EQ(Calls(), "SetSpeed(7,0.200000)\nGotoFrame(7,12)\nPlay(7,1)\n") << "armed again by the restart";
}

TEST_F(TimelineZydTest, LeavingTheClipPausesThePlayer) {
    PlayableZyd& clip = Clip(0, 0.5);
    clip.sequenceZyd.lastFrame = 15;
    Clip(2, 1, "Later").sequenceZyd.lastFrame = 30;  // keeps the timeline going past the first clip
    Build();
    director->Play();
    Step();
    EXPECT_TRUE(player->IsPlaying());
    // 0.6 s lies in the gap between the clips, past the first one's end at 0.5 s and before the
    // second starts at 2 s, so no clip can start the player again.
    StepSeconds(0.6f);
    EXPECT_FALSE(player->IsPlaying());
    // Searched and not compared whole, because the set-up calls of the first step are still in the
    // list.
    EXPECT_NE(fake->Calls().find("Play(7,0)"), std::string::npos);
}

TEST_F(TimelineZydTest, WithoutABoundPlayerNothingIsSetUpOrPausedUntilOneIsBound) {
    PlayableZyd& clip = Clip(0, 1);
    clip.sequenceZyd.lastFrame = 30;
    Build(0, -1, false);
    director->Play();
    // The clip is entered and processed with no player, which must not use up its one set-up.
    Step(3);
    EXPECT_EQ(Calls(), "");
    director->Pause();
    EXPECT_EQ(Calls(), "") << "no player was seen, so none is paused";
    director->Resume();
    Step();
    // Bound while inside the clip: the clip is still armed.
    director->SetGenericBinding(track, playerObject);  // the object stands for its PluginZyd
    Step();
    // 30 frames over 1 s at 30 fps is speed 1. The few steps taken so far are well short of the
    // clip's end at 1 s.
    EXPECT_EQ(Calls(), "SetSpeed(7,1.000000)\nGotoFrame(7,0)\nPlay(7,1)\n");
}

TEST_F(TimelineZydTest, DestroyedPlayerIsNotPausedWhenTheClipEnds) {
    Clip(0, 1).sequenceZyd.lastFrame = 30;
    Build();
    // The director lives elsewhere, so the player can go while the clip runs.
    engine::PlayableDirector* remote = Make("Holder")->AddComponentWith<engine::PlayableDirector>(
        [&](engine::PlayableDirector& d) { d.playableAsset = timeline; });
    // Both directors play the same asset, so the one on the player's object is switched off to
    // leave the remote one alone in charge.
    director->SetEnabled(false);
    remote->SetGenericBinding(track, player);
    remote->Play();
    Step();
    EXPECT_TRUE(player->IsPlaying());
    world->DestroyImmediate(playerObject);
    // Destroying the player may itself call the codec; those calls are dropped so that only the
    // ones from Stop() would show.
    Calls();
    remote->Stop();  // leaves the clip
    EXPECT_EQ(Calls(), "") << "the player seen last is gone; nothing is called on it";
    // The clip's range was set by hand, so the holder's lack of a PluginZyd is no cause for an
    // error line here.
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

TEST_F(TimelineZydTest, DirectorObjectWithoutAPlayerKeepsTheRangeUnsetWithOneErrorLine) {
    PlayableZyd& clip = Clip(0, 10, "Fairy");
    Build();
    engine::GameObject* holder = Make("Stage");
    engine::PlayableDirector* remote = holder->AddComponentWith<engine::PlayableDirector>(
        [&](engine::PlayableDirector& d) { d.playableAsset = timeline; });
    remote->SetGenericBinding(track, player);
    director->SetEnabled(false);
    remote->Play();
    // The range is taken from the director's own object and not from the bound player, even though
    // that player could supply one.
    EXPECT_EQ(clip.sequenceZyd.lastFrame, -1);
    const auto errors = LogTexts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "TrackZyd 'Sequence': clip 'Fairy' has no frame range and 'Stage' carries no PluginZyd to take it "
              "from; the range stays unset");
    Step();
    // A last frame of -1 does not run forward from 0, so the frame count is the end: 100 / (10 *
    // 30) = 0.333333.
    EXPECT_EQ(Calls(), "SetSpeed(7,0.333333)\nGotoFrame(7,0)\nPlay(7,1)\n") << "the whole sequence, 100 frames in 10 s";
}

TEST_F(TimelineZydTest, NoFrameRateOrNoDurationSetsNoSpeedButStillSeeksAndPlays) {
    // Clip duration times frame rate is the divisor of the speed ratio; at 0 fps it is 0, so no
    // ratio is worked out and SetSpeed is never called.
    fake->config->frameRate = 0;
    PlayableZyd& clip = Clip(0, 10, "Still");
    clip.sequenceZyd.lastFrame = 30;
    Build();
    director->Play();
    Step();
    EXPECT_EQ(Calls(), "GotoFrame(7,0)\nPlay(7,1)\n");
    EXPECT_EQ(player->SpeedRatio(), 1.0f);
    auto errors = LogTexts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "TimelineBehaviourZyd: clip 'Still' lasts 10 s over a sequence of 0 fps; the speed ratio "
                         "stays 1");

    // A clip without length never holds the timeline's time; its behaviour, called
    // directly, refuses the same way.
    log->Clear();
    fake->config->frameRate = 30;
    engine::TimelineClip empty;
    empty.displayName = "Empty";
    // Built by hand, outside any track or director, so the test has to make the calls a timeline
    // would make, in the same order.
    TimelineBehaviourZyd behaviour;
    behaviour.lastFrame = 30;
    const engine::PlayableFrameInfo info{0, 0, 0, &empty, nullptr};
    // Arms the behaviour; the first ProcessFrame after it then does the set-up with the player
    // passed in.
    behaviour.OnBehaviourPlay(info);
    behaviour.ProcessFrame(info, player);
    ASSERT_EQ(LogTexts(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(LogTexts(engine::LogLevel::Error)[0].find("clip 'Empty' lasts 0 s"), std::string::npos);
    // The refused speed still uses up the set-up, so further frames of the clip would not log the
    // error again.
    EXPECT_FALSE(behaviour.Armed());
}

TEST_F(TimelineZydTest, TimelinePlayerStartsItsDirectorFromAScene) {
    Clip(0, 10).sequenceZyd.lastFrame = 30;
    Build();
    engine::GameObject* button = Make("Button");
    engine::FieldContext ctx{*world, button, {}};
    engine::Component* c = world->Types().Create("TimelinePlayer", *button,
                                                 engine::Json::parse(R"({"_targetTimeline": "Player"})"), ctx);
    auto* starter = dynamic_cast<TimelinePlayer*>(c);
    ASSERT_NE(starter, nullptr);
    EXPECT_EQ(starter->_targetTimeline.Get(), director);
    // Called by its registered name, the way a scene event reaches it, and not through the C++
    // method.
    world->Types().Invoke(*starter, "StartTimeline", engine::Json::array(), ctx);
    EXPECT_EQ(director->State(), engine::PlayState::Playing);
    Step();
    EXPECT_TRUE(player->IsPlaying());

    TimelinePlayer unset;
    // A missing target is reported by an exception and not passed over in silence.
    EXPECT_THROW(unset.StartTimeline(), engine::MissingReference);
}

TEST_F(TimelineZydTest, ClipRangeReadsFromATimelineFile) {
    // The range holds only numbers, so it can be read without an owning object.
    engine::FieldContext ctx{*world, nullptr, {}};
    const TimelineBehaviourZyd clip = engine::FieldReader<TimelineBehaviourZyd>::Read(
        engine::Json::parse(R"({"firstFrame": 5, "lastFrame": 80})"), ctx);
    EXPECT_EQ(clip.firstFrame, 5);
    EXPECT_EQ(clip.lastFrame, 80);
    // An empty object is accepted, and keys left out keep their defaults, so the range stays
    // unset.
    const TimelineBehaviourZyd fresh = engine::FieldReader<TimelineBehaviourZyd>::Read(engine::Json::object(), ctx);
    EXPECT_EQ(fresh.lastFrame, -1);
    // Keys are matched by case: lastframe is not lastFrame and is refused.
    EXPECT_THROW(engine::FieldReader<TimelineBehaviourZyd>::Read(engine::Json::parse(R"({"lastframe": 1})"), ctx),
                 engine::FieldError);
}

}  // namespace
}  // namespace ardeno::playback

namespace ardeno::playback {
namespace {

// A timeline file names the sequence track and its clips by their registered types.
TEST_F(TimelineZydTest, TimelineFilesMakeSequenceTracksAndClips) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "timeline_zyd_file.json";
    engine::FieldContext ctx{*world, nullptr, {}};
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is read below.
    std::ofstream(file) << R"({"tracks": [{"name": "Performer", "type": "TrackZyd", "clips": [
        {"name": "Refrain", "start": 1, "duration": 3, "sequenceZyd": {"firstFrame": 120, "lastFrame": 210}}]}]})";
    // The track type and the clip's sequenceZyd block can be read because SetUp registered the
    // playback types. This local hides the fixture's timeline, which plays no part here.
    const auto timeline = engine::ReadTimelineFile(file, "t.json", ctx);
    ASSERT_EQ(timeline->tracks.size(), 1u);
    EXPECT_EQ(timeline->tracks[0]->bindingType, "PluginZyd");
    ASSERT_EQ(timeline->tracks[0]->clips.size(), 1u);
    const auto clip = std::dynamic_pointer_cast<PlayableZyd>(timeline->tracks[0]->clips[0].asset);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sequenceZyd.firstFrame, 120);
    EXPECT_EQ(clip->sequenceZyd.lastFrame, 210);
    // Opening the file again truncates it, so the second text replaces the first completely.
    std::ofstream(file) << R"({"tracks": [{"name": "P", "type": "TrackZyd", "clips": [
        {"start": 0, "duration": 1, "sequenceZyd": {"lastframe": 3}}]}]})";
    // Caught by hand because the message matters as well as the type: it has to lead the writer of
    // the file to the faulty clip.
    try {
        engine::ReadTimelineFile(file, "t.json", ctx);
        ADD_FAILURE() << "a misspelt frame key was taken";
    } catch (const engine::FieldError& e) {
        // rfind with position 0 can match only at the start, so this tests a prefix: the file's
        // given name, then the path to the clip, then the field.
        EXPECT_EQ(std::string(e.what()).rfind("t.json: /tracks/0/clips/0: sequenceZyd: ", 0), 0u) << e.what();
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace ardeno::playback
