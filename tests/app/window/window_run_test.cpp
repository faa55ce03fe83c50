// The runner in a window: the orchestra's lake visit played in real time in a
// window on a private Xvfb, and the runner's answer where there is no window system.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "tests/app/window/xvfb_server.h"

namespace ardeno::window {
namespace {

namespace fs = std::filesystem;

TEST(WindowRunTest, TheLakeVisitPlaysInAWindowAsItDoesHeadless) {
    testing::XvfbServer server(640, 700);
    ASSERT_TRUE(server.Running()) << server.Failure();
    const fs::path dir = fs::path(::testing::TempDir()) / "window_lake_visit";
    fs::remove_all(dir);
    app::RunOptions o;
    o.scene = fs::path(SOURCE_ROOT) / "scenes/orchestra/main.json";
    o.assets = ORCHESTRA_ASSETS;
    o.visit = fs::path(SOURCE_ROOT) / "tests/app/data/lake_visit.json";
    o.out = dir / "out";
    o.data = dir / "data";
    o.screenWidth = 270;
    o.screenHeight = 585;
    o.progress = false;
    o.window = true;
    std::FILE* sink = std::tmpfile();
    EXPECT_EQ(app::Run(o, sink, sink), app::kClean);
    std::fclose(sink);
    std::ifstream in(dir / "out" / "summary.json");
    const auto summary = nlohmann::json::parse(in);
    EXPECT_EQ(summary["expectations"]["failed"], 0);
    EXPECT_GE(summary["expectations"]["passed"].get<int>(), 5);
    EXPECT_EQ(summary["answers"]["lakeAnswer"], 4);
    // The visit's fixed frames, in real time: it ends before frame 300 (10 s at 30 fps).
    EXPECT_EQ(summary["frames"], 299);
    EXPECT_GE(summary["wallSeconds"].get<double>(), 9.5);
    std::ifstream logFile(dir / "out" / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Window: OpenGL ES 3"), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("screen 270x585"), std::string::npos);
    EXPECT_NE(log.find("Sound: dummy, 48000 Hz stereo"), std::string::npos);
    fs::remove_all(dir);
}

TEST(WindowRunTest, WithoutAVisitTheFramesTakeRealTimeAndSecondsAreGameTime) {
    testing::XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running()) << server.Failure();
    const fs::path dir = fs::path(::testing::TempDir()) / "window_real_time";
    fs::remove_all(dir);
    app::RunOptions o;
    o.scene = fs::path(SOURCE_ROOT) / "scenes/orchestra/main.json";
    o.assets = ORCHESTRA_ASSETS;
    o.out = dir / "out";
    o.data = dir / "data";
    o.screenWidth = 120;
    o.screenHeight = 260;
    o.seconds = 1.0;
    o.fps = 10;  // a frame count at this rate would be 10 frames
    o.progress = false;
    o.window = true;
    std::FILE* sink = std::tmpfile();
    EXPECT_EQ(app::Run(o, sink, sink), app::kClean);
    std::fclose(sink);
    std::ifstream in(dir / "out" / "summary.json");
    const auto summary = nlohmann::json::parse(in);
    const double game = summary["gameSeconds"].get<double>();
    EXPECT_GE(game, 1.0 - 1e-6);
    EXPECT_LT(game, 1.2);
    // Paced at the virtual display's 60 Hz, each frame about a sixtieth of a second.
    EXPECT_GT(summary["frames"].get<int>(), 30);
    EXPECT_GE(summary["wallSeconds"].get<double>(), 0.9 * game);
    fs::remove_all(dir);
}

TEST(WindowRunTest, WithoutAWindowSystemTheRunnerSaysSoInOneLineAndExitsTwo) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + ARDENO_BIN +
                                " run " + SOURCE_ROOT + "/scenes/orchestra/main.json --window --quiet --out " +
                                ::testing::TempDir() + "/no_window_out 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(said,
              "ardeno run: no window system to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
}

}  // namespace
}  // namespace ardeno::window
