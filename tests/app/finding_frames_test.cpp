// The frames around each card's finding in the orchestra's programme show only what
// the content's state shows: no key, option or quiz button before the performer has
// finished, no concert player but the chosen ones, and no stage light thrown from a
// picture the light camera has not drawn (its own picture fed back into itself drew
// an orange slab with shrinking copies of the performer).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/register_all.h"
#include "app/run_log.h"
#include "app/visit_player.h"
#include "app/visit_script.h"
#include "platform/engine/core/game_object.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/core/transform.h"
#include "platform/engine/core/world.h"
#include "platform/engine/render/frame_sink.h"
#include "platform/engine/render/render_system.h"
#include "playback/codec_bridge/bridge_zyd.h"
#include "playback/plugin_zyd.h"

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;

// The stage light's colour where its light camera saw only its background: that
// camera's clear colour (1, 0.8, 0.55) through the light's tint (1, 0.9, 0.75).
constexpr int kSlab[3] = {255, 184, 105};

struct SlabCounter : engine::FrameSink {
    std::map<std::int64_t, int> pixels;  // per frame
    void OnFrame(const engine::RgbaImage& image, std::int64_t frame, double) override {
        int n = 0;
        for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
            bool near = true;
            for (int c = 0; c < 3; ++c) near = near && std::abs(image.pixels[i + c] - kSlab[c]) <= 12;
            n += near;
        }
        pixels[frame] = n;
    }
};

// The name of the nearest object above go (go included) whose parent is named
// parentName; empty when there is none.
std::string Below(const engine::GameObject& go, const std::string& parentName) {
    for (const engine::Transform* t = &go.GetTransform(); t && t->Parent(); t = t->Parent())
        if (t->Parent()->GetGameObject()->Name() == parentName) return t->GetGameObject()->Name();
    return {};
}

bool UnderContentPart(const engine::GameObject& go, const char* part) {
    for (const engine::Transform* t = &go.GetTransform(); t && t->Parent(); t = t->Parent()) {
        const std::string& parent = t->Parent()->GetGameObject()->Name();
        if (t->GetGameObject()->Name() == part && parent.size() > 7 && parent.ends_with("Content")) return true;
    }
    return false;
}

TEST(FindingFramesTest, EachCardsFindingShowsOnlyWhatItsStateShows) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("finding_frames_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data" / "settings");
    fs::create_directories(dir / "out");
    // The three answers the concert shows: the flute, the clarinet and the trombone.
    const std::set<std::string> chosen = {"Player4", "Player5", "Player8"};
    std::ofstream(dir / "data" / "settings" / "instruments-setting.txt")
        << R"({"lakeAnswer":4,"forestAnswer":5,"desertAnswer":8})";
    ::setenv("ZYD_CACHE_DIR", (dir / "cache").c_str(), 1);
    ardeno::playback::BridgeZyd::SetLibraryFolder(CODEC_DIR);

    engine::World world;
    world.GetLog().ClearSinks();
    auto log = std::make_shared<RunLog>(world, (dir / "out" / "log.txt").string(), nullptr);
    world.GetLog().AddSink(log);
    RegisterAll(world);
    engine::Settings& settings = world.GetSettings();
    settings.screenWidth = 135;
    settings.screenHeight = 293;
    settings.persistentDataPath = (dir / "data").string();
    settings.workingFolder = (dir / "out").string();
    engine::SceneOptions options;
    options.assetsFolder = ORCHESTRA_ASSETS;
    options.beforeObjects = [&](const fs::path& assets) { settings.streamingAssetsPath = assets.string(); };
    const engine::SceneResult scene =
        engine::SceneLoader(world).Load(fs::path(SOURCE_ROOT) / "scenes/orchestra/main.json", options);
    ASSERT_TRUE(scene.Ok());
    auto& renderer = world.GetSystem<engine::RenderSystem>();
    if (!renderer.Ready()) GTEST_SKIP() << "no GL here: " << renderer.Failure();
    auto slab = std::make_shared<SlabCounter>();
    renderer.AddFrameSink(slab);

    std::vector<engine::FileProblem> problems;
    auto visit = ReadVisitScript(fs::path(SOURCE_ROOT) / "tests/app/data/findings_visit.json", "findings_visit.json",
                                 problems);
    ASSERT_TRUE(visit);
    VisitPlayer player(world, std::move(*visit), *log, dir / "out" / "screenshots");
    ASSERT_TRUE(player.CheckAgainstScene().empty());

    const float dt = 1.0f / 30;
    std::vector<std::string> flashes;
    std::map<std::string, std::int64_t> firstDrawn;  // content root -> first frame it was on the screen
    int concertFrames = 0;
    for (int frame = 1; frame <= 240 && !player.Ended(); ++frame) {
        const auto start = std::chrono::steady_clock::now();
        player.BeforeFrame(dt);
        world.Step(dt);
        std::set<std::string> players;
        for (engine::GameObject* go : renderer.ScreenObjects()) {
            if (const std::string content = Below(*go, "Anchor"); !content.empty() && !firstDrawn.count(content))
                firstDrawn[content] = frame;
            // Keys, options and quiz buttons appear once the performer has finished,
            // seconds after each finding.
            for (const char* part : {"Choice", "Quiz"})
                if (UnderContentPart(*go, part))
                    flashes.push_back("frame " + std::to_string(frame) + ": " + go->Name() + " of " + part);
            if (const std::string p = Below(*go, "Players"); !p.empty()) players.insert(p);
        }
        if (!players.empty()) {
            ++concertFrames;
            for (const auto& p : players)
                if (!chosen.count(p)) flashes.push_back("frame " + std::to_string(frame) + ": the concert's " + p);
        }
        // The codec delivers on the wall clock: a frame may not pass faster than its
        // game time while a sequence plays (as the runner keeps it).
        bool playing = false;
        for (auto* p : world.FindObjectsOfType<ardeno::playback::PluginZyd>()) playing = playing || p->IsPlaying();
        if (playing) std::this_thread::sleep_until(start + std::chrono::duration<double>(dt));
    }
    EXPECT_EQ(player.Failures(), 0);
    for (const char* content : {"LakeContent", "ForestContent", "DesertContent", "ConcertContent"})
        EXPECT_TRUE(firstDrawn.count(content)) << content << " never reached the screen";
    EXPECT_GT(concertFrames, 10) << "the concert's players were hardly drawn";
    for (const auto& f : flashes) ADD_FAILURE() << f;

    // The stage light over the performer shows the performer, warmed, never the
    // light camera's bare background.
    int worst = 0;
    std::int64_t worstFrame = 0;
    for (const auto& [frame, n] : slab->pixels)
        if (n > worst) worst = n, worstFrame = frame;
    EXPECT_LT(worst, 135 * 293 / 500) << "frame " << worstFrame << " has " << worst << " pixels of the bare light";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ardeno::app
