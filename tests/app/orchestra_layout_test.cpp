// The orchestra's interface on phones of every shape: the whole visit runs at each
// screen size with the layout checked before every frame (every button on the
// screen and in its safe area, at least 9 mm a side at the screen's DPI, under no
// other element) and every tap landing on its object as a finger would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/runner.h"

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;

struct Screen {
    int width, height;
};

// A phone is about 68 mm across its short side, whatever its pixels; its notch
// takes 3.5 % of the long side at the top (the left edge in landscape), its
// gesture bar 2 % at the bottom.
RunOptions PhoneRun(const Screen& s, const fs::path& dir, const fs::path& visit) {
    RunOptions o;
    o.scene = fs::path(SOURCE_ROOT) / "scenes/orchestra/main.json";
    o.assets = ORCHESTRA_ASSETS;
    o.visit = visit;
    o.out = dir / "out";
    o.data = dir / "data";
    o.screenWidth = s.width;
    o.screenHeight = s.height;
    o.progress = false;
    o.codecFolder = CODEC_DIR;
    const int shortSide = std::min(s.width, s.height), longSide = std::max(s.width, s.height);
    o.screenDpi = static_cast<float>(shortSide) / (68.0f / 25.4f);
    const float notch = 0.035f * static_cast<float>(longSide), bar = 0.02f * static_cast<float>(longSide);
    if (s.height >= s.width) {
        o.safeTop = notch;
        o.safeBottom = bar;
    } else {
        o.safeLeft = notch;
        o.safeBottom = 0.02f * static_cast<float>(shortSide);
    }
    o.checkLayoutMm = 9;
    return o;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OrchestraLayoutTest : public ::testing::TestWithParam<Screen> {};

TEST_P(OrchestraLayoutTest, EveryButtonIsOnScreenLargeUncoveredAndEveryTapLands) {
    const Screen s = GetParam();
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("orchestra_layout_" + std::to_string(s.width) + "x" + std::to_string(s.height) + "_" +
                          std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The shipped visit without its screenshots: the layout is checked from the
    // rectangles, and a run that draws nothing is quicker.
    std::ifstream in(fs::path(SOURCE_ROOT) / "scenes/orchestra/visit.json");
    nlohmann::json visit = nlohmann::json::parse(in);
    auto& steps = visit["steps"];
    steps.erase(std::remove_if(steps.begin(), steps.end(), [](const nlohmann::json& j) { return j.contains("screenshot"); }),
                steps.end());
    visit.erase("$schema");
    const fs::path visitFile = dir / "visit.json";
    std::ofstream(visitFile) << visit.dump(2);

    const RunOptions o = PhoneRun(s, dir, visitFile);
    std::FILE* sink = std::tmpfile();
    const int status = ardeno::app::Run(o, sink, sink);
    std::fclose(sink);
    EXPECT_EQ(status, kClean) << "at " << s.width << "x" << s.height << ", the log:\n" << ReadAll(o.out / "log.txt");
    const auto summary = nlohmann::json::parse(ReadAll(o.out / "summary.json"), nullptr, false);
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary["expectations"]["failed"], 0);
    EXPECT_GE(summary["expectations"]["passed"].get<int>(), 30);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Phones, OrchestraLayoutTest,
                         ::testing::Values(Screen{540, 1170}, Screen{1080, 2340}, Screen{720, 1280}, Screen{425, 921},
                                           Screen{1170, 540}, Screen{1920, 1080}),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace ardeno::app
