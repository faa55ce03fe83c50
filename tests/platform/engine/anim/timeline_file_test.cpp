// Timeline files through a scene's "timeline" asset: a good file makes its tracks
// and clips with the types the folders registered, a director plays it with its
// bindings by track name; a broken one is one problem that names the timeline
// file, the JSON path inside it and the fault, and the scene does not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/anim/playable_director.h"
#include "platform/engine/anim/timeline_file.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/register_types.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A clip type with one key of its own, and a track type holding it.
class LabelAsset : public PlayableAsset {
public:
    std::string label;
    std::shared_ptr<PlayableBehaviour> CreatePlayable(PlayableGraph&, GameObject*) override {
        return std::make_shared<PlayableBehaviour>();
    }
};
class OtherAsset : public LabelAsset {};
class LabelTrack : public TrackAsset {};

class TimelineFileTest : public testing::WorldFixture {
protected:
    TimelineFileTest() {
        RegisterTypes(*world);
        auto& types = world->GetSystem<TimelineTypes>();
        types.AddTrack({"LabelTrack", [] { return std::make_shared<LabelTrack>(); }, {"Label"}});
        types.AddClip({"Label", {"label"}, [](const Json& clip, const FieldContext& ctx) {
                           auto a = std::make_shared<LabelAsset>();
                           ReadKey(clip, "label", a->label, ctx);
                           return std::static_pointer_cast<PlayableAsset>(a);
                       }});
        types.AddClip({"Other", {}, [](const Json&, const FieldContext&) {
                           return std::static_pointer_cast<PlayableAsset>(std::make_shared<OtherAsset>());
                       }});
        dir = fs::path(::testing::TempDir()) / ("timeline_file_test_" +
                                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "assets" / "timelines");
    }
    ~TimelineFileTest() override { fs::remove_all(dir); }

    SceneResult LoadWith(const std::string& timeline, const std::string& objects = "[]") {
        std::ofstream(dir / "assets" / "timelines" / "t.json") << timeline;
        std::ofstream(dir / "scene.json") << R"({"assets": [{"name": "show", "kind": "timeline", "file": "timelines/t.json"}],
                                                 "objects": )" + objects + "}";
        return SceneLoader(*world).Load(dir / "scene.json", {}, "scenes/scene.json");
    }
    fs::path dir;
};

TEST_F(TimelineFileTest, TracksAndClipsComeFromTheFileAndADirectorPlaysThem) {
    const SceneResult r = LoadWith(
        R"({"description": "two tracks", "tracks": [
             {"name": "Lead", "type": "LabelTrack", "clips": [
               {"name": "Intro", "start": 0, "duration": 1.5, "label": "a"},
               {"start": 2, "duration": 0.5, "type": "Label"}]},
             {"name": "Empty", "type": "LabelTrack"}]})",
        R"([{"name": "Stage", "components": [
              {"type": "PlayableDirector", "playableAsset": "show", "bindings": {"Lead": "Stage"}}]}])");
    ASSERT_TRUE(r.Ok()) << r.problems[0].Text();
    auto timeline = std::dynamic_pointer_cast<TimelineAsset>(world->GetResources().Load("show"));
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->tracks.size(), 2u);
    const TrackAsset& lead = *timeline->tracks[0];
    EXPECT_EQ(lead.Name(), "Lead");
    EXPECT_TRUE(dynamic_cast<const LabelTrack*>(&lead));
    ASSERT_EQ(lead.clips.size(), 2u);
    EXPECT_EQ(lead.clips[0].displayName, "Intro");
    EXPECT_EQ(std::dynamic_pointer_cast<LabelAsset>(lead.clips[0].asset)->label, "a");
    EXPECT_DOUBLE_EQ(lead.clips[1].start, 2.0);
    EXPECT_EQ(lead.clips[1].displayName, "clip 1");  // an unnamed clip is named by its place
    EXPECT_DOUBLE_EQ(timeline->Duration(), 2.5);
    EXPECT_TRUE(timeline->tracks[1]->clips.empty());
    auto* director = world->Find("Stage")->GetComponent<PlayableDirector>();
    EXPECT_EQ(director->GetGenericBinding(timeline->tracks[0]), world->Find("Stage"));
    director->Play();
    ASSERT_TRUE(director->Graph());
    EXPECT_EQ(director->Graph()->BehaviourCount(), 4u);  // two mixers, two clips
}

struct BrokenTimeline {
    const char* name;
    const char* file;
    const char* problem;
};

class BrokenTimelineTest : public TimelineFileTest, public ::testing::WithParamInterface<BrokenTimeline> {};

TEST_P(BrokenTimelineTest, NamesTheTimelineFilePathAndFault) {
    const SceneResult r = LoadWith(GetParam().file);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].Text(), std::string("scenes/scene.json: /assets/0: ") + GetParam().problem);
    EXPECT_FALSE(world->GetResources().Has("show"));
}

const BrokenTimeline kBrokenTimelines[] = {
    {"NoTracks", R"({})", "timelines/t.json: /: a timeline needs \"tracks\" (an array)"},
    {"UnknownTopKey", R"({"tracks": [], "track": []})", "timelines/t.json: /track: unknown key 'track' in a timeline"},
    {"TrackWithoutName", R"({"tracks": [{"type": "LabelTrack"}]})",
     "timelines/t.json: /tracks/0: a track needs a \"name\" (its bindings go by it)"},
    {"TrackNamedTwice", R"({"tracks": [{"name": "A", "type": "LabelTrack"}, {"name": "A", "type": "LabelTrack"}]})",
     "timelines/t.json: /tracks/1/name: a second track named 'A'"},
    {"UnknownTrackType", R"({"tracks": [{"name": "A", "type": "Laser"}]})",
     "timelines/t.json: /tracks/0/type: unknown track type 'Laser' (one of LabelTrack)"},
    {"ClipOfAnotherType", R"({"tracks": [{"name": "A", "type": "LabelTrack", "clips": [
        {"start": 0, "duration": 1, "type": "Other"}]}]})",
     "timelines/t.json: /tracks/0/clips/0/type: a LabelTrack track holds clips of type Label, not 'Other'"},
    {"UnknownClipKey", R"({"tracks": [{"name": "A", "type": "LabelTrack", "clips": [
        {"start": 0, "duration": 1, "lable": "x"}]}]})",
     "timelines/t.json: /tracks/0/clips/0/lable: unknown key 'lable' in a clip"},
    {"ClipWithoutDuration", R"({"tracks": [{"name": "A", "type": "LabelTrack", "clips": [{"start": 0}]}]})",
     "timelines/t.json: /tracks/0/clips/0: a clip needs \"duration\" (seconds)"},
    {"ZeroDuration", R"({"tracks": [{"name": "A", "type": "LabelTrack", "clips": [{"start": 0, "duration": 0}]}]})",
     "timelines/t.json: /tracks/0/clips/0/duration: a clip's duration is above 0, got 0"},
    {"NegativeStart", R"({"tracks": [{"name": "A", "type": "LabelTrack", "clips": [{"start": -1, "duration": 1}]}]})",
     "timelines/t.json: /tracks/0/clips/0/start: a clip's start is 0 or more, got -1"},
    {"StartAsText", R"({"tracks": [{"name": "A", "type": "LabelTrack", "clips": [{"start": "0", "duration": 1}]}]})",
     "timelines/t.json: /tracks/0/clips/0/start: expected a number of seconds, got text"},
    {"ClipReaderFault", R"({"tracks": [{"name": "A", "type": "LabelTrack", "clips": [
        {"start": 0, "duration": 1, "label": 3}]}]})",
     "timelines/t.json: /tracks/0/clips/0: expected text, got number"},
    {"SeveralFaults", R"({"tracks": [{"name": "A", "type": "Laser"}, {"type": "LabelTrack"}]})",
     "timelines/t.json: /tracks/0/type: unknown track type 'Laser' (one of LabelTrack) (and 1 more problem in the file)"},
};

INSTANTIATE_TEST_SUITE_P(Table, BrokenTimelineTest, ::testing::ValuesIn(kBrokenTimelines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimelineFileTest, AFileThatIsNoJsonNamesItselfWithTheParsersWords) {
    const SceneResult r = LoadWith(R"({"tracks": [)");
    ASSERT_EQ(r.problems.size(), 1u);
    const std::string prefix = "scenes/scene.json: /assets/0: timelines/t.json: /: not valid JSON";
    EXPECT_EQ(r.problems[0].Text().rfind(prefix, 0), 0u) << r.problems[0].Text();
}

TEST_F(TimelineFileTest, ATimelineAssetNeedsAFileAndAKind) {
    std::ofstream(dir / "scene.json") << R"({"assets": [{"name": "show", "kind": "timeline"}]})";
    SceneResult r = SceneLoader(*world).Load(dir / "scene.json", {}, "scenes/scene.json");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].Text(), "scenes/scene.json: /assets/0: a timeline asset needs a \"file\"");
    // JSON files are not read as timelines by their ending alone.
    std::ofstream(dir / "assets" / "t.json") << R"({"tracks": []})";
    std::ofstream(dir / "scene.json") << R"({"assets": [{"name": "show", "file": "t.json"}]})";
    r = SceneLoader(*world).Load(dir / "scene.json", {}, "scenes/scene.json");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].Text(),
              "scenes/scene.json: /assets/0/file: no asset kind reads '.json' files; give a \"kind\"");
}

}  // namespace
}  // namespace engine
