// The shipped content: every scene in scenes/ loads cleanly with its built assets,
// and the lake card's part of the visit replays end to end (headless, no video),
// from its script and from a camera video of it alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/register_all.h"
#include "app/runner.h"
#include "tests/app/lake_visit.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/core/world.h"

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;

// Scene files are the JSON files directly in a scene folder that hold objects;
// templates, machines and visit scripts are parts of them.
std::vector<fs::path> ShippedScenes() {
    std::vector<fs::path> out;
    for (const auto& folder : fs::directory_iterator(fs::path(SOURCE_ROOT) / "scenes")) {
        if (!folder.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(folder.path())) {
            if (f.path().extension() != ".json") continue;
            std::ifstream in(f.path());
            const auto j = nlohmann::json::parse(in, nullptr, false);
            if (j.is_object() && j.contains("objects")) out.push_back(f.path());
        }
    }
    return out;
}

TEST(OrchestraTest, EveryShippedSceneChecksClean) {
    const auto scenes = ShippedScenes();
    ASSERT_FALSE(scenes.empty());
    for (const auto& scene : scenes) {
        std::FILE* out = std::tmpfile();
        const int status = Check({scene}, fs::path(ORCHESTRA_ASSETS), out);
        std::rewind(out);
        std::stringstream said;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) said.write(buf, static_cast<std::streamsize>(n));
        std::fclose(out);
        EXPECT_EQ(status, kClean) << said.str();
    }
}

// Runs a visit; its summary.json (the log in the failure when the run is not clean).
nlohmann::json RunVisit(const RunOptions& o, const char* what) {
    fs::remove_all(o.out.parent_path());
    std::FILE* sink = std::tmpfile();
    const int status = ardeno::app::Run(o, sink, sink);
    std::fclose(sink);
    if (status != kClean) {
        std::ifstream log(o.out / "log.txt");
        std::stringstream text;
        text << log.rdbuf();
        ADD_FAILURE() << what << " run: exit status " << status << "; the log:\n" << text.str();
    }
    std::ifstream in(o.out / "summary.json");
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(OrchestraTest, TheLakeVisitReplaysEndToEnd) {
    // Per process: other checkouts on the same machine may run this test at the same time.
    const fs::path dir = fs::path(::testing::TempDir()) / ("orchestra_lake_visit_" + std::to_string(::getpid()));
    const auto summary = RunVisit(testing::LakeVisitOptions(dir, 270, 585), "scripted");
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary["expectations"]["failed"], 0);
    EXPECT_GE(summary["expectations"]["passed"].get<int>(), 5);
    EXPECT_EQ(summary["answers"]["lakeAnswer"], 4);
    EXPECT_TRUE(fs::exists(dir / "out" / "screenshots" / "lake-choice.png"));
    fs::remove_all(dir);
}

// The whole demo visit with its sound recorded: the mix at the programme's loudness
// (-16 LUFS integrated, within a loudness unit), no sample at full scale and no
// peak between samples above -1 dBTP anywhere in it, the figures in the summary.
TEST(OrchestraTest, TheDemoVisitsMixIsAtProgrammeLoudnessAndNeverClips) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("orchestra_demo_sound_" + std::to_string(::getpid()));
    RunOptions o = testing::LakeVisitOptions(dir, 135, 293);
    o.visit = fs::path(SOURCE_ROOT) / "scenes/orchestra/visit.json";
    o.sound = true;
    const auto summary = RunVisit(o, "demo");
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary["expectations"]["failed"], 0);
    const auto& l = summary["loudness"];
    ASSERT_TRUE(l.is_object()) << summary.dump(2);
    for (const char* key : {"integratedLufs", "truePeakDbtp", "loudnessRangeLu", "samplePeakDbfs", "maxMomentaryLufs",
                            "maxShortTermLufs", "clippedSamples", "seconds"})
        ASSERT_TRUE(l[key].is_number()) << key << " in " << l.dump(2);
    EXPECT_NEAR(l["integratedLufs"].get<double>(), -16.0, 1.0);
    EXPECT_LT(l["truePeakDbtp"].get<double>(), -1.0);
    EXPECT_LE(l["samplePeakDbfs"].get<double>(), -2.0 + 1e-3);
    EXPECT_EQ(l["clippedSamples"], 0);
    EXPECT_NEAR(l["seconds"].get<double>(), summary["gameSeconds"].get<double>(), 0.1);
    EXPECT_TRUE(fs::exists(dir / "out" / "sound.wav"));
    fs::remove_all(dir);
}

TEST(OrchestraTest, ARunThatRecordsNoSoundMeasuresNone) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("orchestra_no_sound_" + std::to_string(::getpid()));
    RunOptions o = testing::LakeVisitOptions(dir, 135, 293);
    o.seconds = 2.0;
    const auto summary = RunVisit(o, "silent");
    ASSERT_TRUE(summary.is_object());
    EXPECT_TRUE(summary.contains("loudness"));
    EXPECT_TRUE(summary["loudness"].is_null());
    fs::remove_all(dir);
}

// The lake part of the visit, run to just after its last expectation on events
// (the fairy's judgement), headless at a small screen, from its script or a camera.
nlohmann::json RunLake(const fs::path& dir, const std::string& camera) {
    RunOptions o = testing::LakeVisitOptions(dir, 135, 293);
    o.camera = camera;
    if (!camera.empty()) o.truth = LAKE_CAMERA_TRUTH;
    o.seconds = 10.0;
    return RunVisit(o, camera.empty() ? "scripted" : "camera");
}

TEST(OrchestraTest, TheLakeVisitFromACameraVideoSendsTheScriptedEventsInTheirOrder) {
    // Its own folder per process: builds beside this one may run the same test.
    const fs::path dir = fs::path(::testing::TempDir()) / ("orchestra_lake_camera_" + std::to_string(::getpid()));
    const auto scripted = RunLake(dir / "scripted", "");
    const auto filmed = RunLake(dir / "camera", LAKE_CAMERA_VIDEO);
    ASSERT_TRUE(scripted.is_object() && filmed.is_object());
    ASSERT_TRUE(filmed.contains("camera"));
    EXPECT_GT(filmed["camera"]["framesRecognised"].get<int>(), 250);
    // The drawn card on the real one in every frame it is drawn, the frame of finding
    // among them, with the hand moving; the smoothed camera behind it by less than
    // the card moves in a frame.
    const auto& reg = filmed["camera"]["registration"];
    ASSERT_TRUE(reg.is_object());
    EXPECT_GT(reg["drawnCard"]["frames"].get<int>(), 250);
    EXPECT_LE(reg["framesNotDrawn"].get<int>(), 4) << "only the recogniser's agreeing frames";
    EXPECT_LE(reg["drawnCard"]["meanPx"].get<double>(), 2.0) << reg.dump();
    EXPECT_LE(reg["drawnCard"]["p95Px"].get<double>(), 5.0) << reg.dump();
    EXPECT_GT(reg["frameMotion"]["meanPx"].get<double>(), 1.0) << "the hand hardly moves: no lag would show";
    EXPECT_LE(reg["smoothedCameraLag"]["meanPx"].get<double>(), reg["frameMotion"]["meanPx"].get<double>()) << reg.dump();
    EXPECT_LE(reg["smoothedCameraLag"]["p95Px"].get<double>(), reg["frameMotion"]["p95Px"].get<double>()) << reg.dump();

    // Every machine got the same events in the same order; the recognised ones come
    // a few frames after the scripted ones (the recogniser's agreeing frames).
    const auto& a = scripted["eventsSent"];
    const auto& b = filmed["eventsSent"];
    ASSERT_FALSE(a.empty());
    std::vector<std::string> machines, filmedMachines;
    for (auto it = a.begin(); it != a.end(); ++it) machines.push_back(it.key());
    for (auto it = b.begin(); it != b.end(); ++it) filmedMachines.push_back(it.key());
    EXPECT_EQ(machines, filmedMachines);
    for (const auto& m : machines) {
        if (!b.contains(m)) continue;
        EXPECT_EQ(a[m]["sequence"], b[m]["sequence"]) << m;
    }
    ASSERT_TRUE(a.contains("LakeSet"));
    const long long scriptedFound = a["LakeSet"]["frames"][0].get<long long>();
    const long long recognisedFound = b["LakeSet"]["frames"][0].get<long long>();
    EXPECT_GE(recognisedFound - scriptedFound, 0);
    EXPECT_LE(recognisedFound - scriptedFound, 4);
    // The sequences follow game time: every event comes on its scripted frame, or (what the
    // finding set going, such as the performer's end) that many frames later, no other.
    const long long agreement = recognisedFound - scriptedFound;
    for (const auto& m : machines) {
        if (!b.contains(m)) continue;
        const auto& fa = a[m]["frames"];
        const auto& fb = b[m]["frames"];
        ASSERT_EQ(fa.size(), fb.size()) << m;
        for (size_t i = 0; i < fa.size(); ++i) {
            const long long d = fb[i].get<long long>() - fa[i].get<long long>();
            EXPECT_TRUE(d == 0 || d == agreement) << m << " event " << i << ": " << fa[i] << " scripted, " << fb[i]
                                                  << " filmed (the recogniser agrees after " << agreement << ")";
        }
    }

    EXPECT_EQ(scripted["expectations"], filmed["expectations"]);
    EXPECT_EQ(filmed["expectations"]["failed"], 0);
    // The lake visit's first ten seconds check at least the set's start, the performer and the choice.
    EXPECT_GE(filmed["expectations"]["passed"].get<int>(), 4);
    EXPECT_EQ(scripted["answers"], filmed["answers"]);
    EXPECT_EQ(filmed["answers"]["lakeAnswer"], 4);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ardeno::app

namespace ardeno::app {
namespace {

// The loader's fuzz corpus, replayed by the ordinary tests: every seed loads
// without a crash, and those meant to be good load clean.
TEST(SceneFuzzCorpusTest, EverySeedLoadsWithoutACrash) {
    int seeds = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(SOURCE_ROOT) / "fuzz/scene_corpus")) {
        engine::World world;
        world.GetLog().ClearSinks();
        RegisterAll(world);
        engine::SceneOptions options;
        options.checkOnly = true;
        options.assetsFolder = ::testing::TempDir();
        const auto r = engine::SceneLoader(world).Load(f.path(), options);
        const std::string name = f.path().filename().string();
        if (name == "empty.json" || name == "camera.json" || name == "machine.json") {
            EXPECT_TRUE(r.Ok()) << name << ": " << (r.problems.empty() ? "" : r.problems[0].Text());
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 4);
}

}  // namespace
}  // namespace ardeno::app
