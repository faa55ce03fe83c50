// The shipped content: every scene in scenes/ loads cleanly with its built assets,
// and the lake card's part of the visit replays end to end (headless, no video).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/register_all.h"
#include "app/runner.h"
#include "platform/engine/core/scene_loader.h"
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

TEST(OrchestraTest, TheLakeVisitReplaysEndToEnd) {
    // Per process: other checkouts on the same machine may run this test at the same time.
    const fs::path dir = fs::path(::testing::TempDir()) / ("orchestra_lake_visit_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    RunOptions o;
    o.scene = fs::path(SOURCE_ROOT) / "scenes/orchestra/main.json";
    o.assets = ORCHESTRA_ASSETS;
    o.visit = fs::path(SOURCE_ROOT) / "tests/app/data/lake_visit.json";
    o.out = dir / "out";
    o.data = dir / "data";
    o.screenWidth = 270;
    o.screenHeight = 585;
    o.progress = false;
    o.codecFolder = CODEC_DIR;
    std::FILE* sink = std::tmpfile();
    const int status = ardeno::app::Run(o, sink, sink);
    std::fclose(sink);
    if (status != kClean) {
        std::ifstream log(dir / "out" / "log.txt");
        std::stringstream text;
        text << log.rdbuf();
        ADD_FAILURE() << "exit status " << status << "; the log:\n" << text.str();
    }
    std::ifstream in(dir / "out" / "summary.json");
    const auto summary = nlohmann::json::parse(in);
    EXPECT_EQ(summary["expectations"]["failed"], 0);
    EXPECT_GE(summary["expectations"]["passed"].get<int>(), 5);
    EXPECT_EQ(summary["answers"]["lakeAnswer"], 4);
    EXPECT_TRUE(fs::exists(dir / "out" / "screenshots" / "lake-choice.png"));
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
