// The runner in a window: the orchestra's lake visit played in real time in a
// window on a private Xvfb, and the runner's answer where there is no window system.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "app/window_driver.h"
#include "platform/engine/media/png_file.h"
#include "tests/app/lake_visit.h"
#include "tests/app/window/xvfb_server.h"

namespace ardeno::window {
namespace {

namespace fs = std::filesystem;

// The lake visit's options, run headless or in a window, into its own folder, every
// frame kept as a PNG.
app::RunOptions LakeVisit(const fs::path& dir, bool window) {
    app::RunOptions o = app::testing::LakeVisitOptions(dir, 135, 292);
    o.framesPng = true;
    o.window = window;
    return o;
}

// The orchestra in a window without a visit for the given game seconds, into dir.
app::RunOptions WindowWithoutVisit(const fs::path& dir, int width, int height, double seconds) {
    app::RunOptions o;
    o.scene = fs::path(SOURCE_ROOT) / "scenes/orchestra/main.json";
    o.assets = ORCHESTRA_ASSETS;
    o.out = dir / "out";
    o.data = dir / "data";
    o.screenWidth = width;
    o.screenHeight = height;
    o.seconds = seconds;
    o.codecFolder = CODEC_DIR;
    o.progress = false;
    o.window = true;
    return o;
}

nlohmann::json Summary(const fs::path& dir) {
    std::ifstream in(dir / "out" / "summary.json");
    return nlohmann::json::parse(in);
}

// The share of pixels whose colour differs by more than 2 in a channel.
double Differing(const engine::RgbaImage& a, const engine::RgbaImage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1;
    size_t differ = 0;
    for (size_t i = 0; i + 3 < a.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 2) {
                ++differ;
                break;
            }
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size() / 4);
}

TEST(WindowRunTest, TheLakeVisitInAWindowMakesTheFramesOfTheHeadlessRun) {
    testing::XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running()) << server.Failure();
    // Per process: other checkouts on the same machine may run this test at the same time.
    const fs::path base = fs::path(::testing::TempDir()) / ("window_lake_visit_" + std::to_string(::getpid()));
    fs::remove_all(base);
    std::FILE* sink = std::tmpfile();
    ASSERT_EQ(app::Run(LakeVisit(base / "headless", false), sink, sink), app::kClean);
    ASSERT_EQ(app::Run(LakeVisit(base / "window", true), sink, sink, app::OpenWindowDriver), app::kClean);
    std::fclose(sink);

    const auto headless = Summary(base / "headless");
    const auto window = Summary(base / "window");
    EXPECT_EQ(window["expectations"]["failed"], 0);
    EXPECT_EQ(window["expectations"]["passed"], headless["expectations"]["passed"]);
    EXPECT_EQ(window["answers"]["lakeAnswer"], 4);
    EXPECT_EQ(window["frames"], headless["frames"]);
    // In real time: the visit's ten seconds of game time take about ten seconds.
    EXPECT_GE(window["wallSeconds"].get<double>(), 9.5);

    // The same frames: before the card is found, then the lake's choice and its
    // answer. Frames while a volumetric sequence plays are left out: the codec
    // delivers those on the wall clock, so what they show depends on whether the
    // machine keeps up with real time, in either run.
    engine::RgbaImage first, later;
    ASSERT_TRUE(engine::ReadPng((base / "headless" / "out" / "frames" / "frame_000010.png").string(), first));
    ASSERT_TRUE(engine::ReadPng((base / "headless" / "out" / "frames" / "frame_000220.png").string(), later));
    EXPECT_GT(Differing(first, later), 0.05) << "a blank run would compare equal too";
    for (const char* name : {"frame_000010.png", "frame_000200.png", "frame_000220.png", "frame_000230.png"}) {
        engine::RgbaImage a, b;
        std::string error;
        ASSERT_TRUE(engine::ReadPng((base / "headless" / "out" / "frames" / name).string(), a, &error)) << error;
        ASSERT_TRUE(engine::ReadPng((base / "window" / "out" / "frames" / name).string(), b, &error)) << error;
        EXPECT_LE(Differing(a, b), 0.01) << name;
    }

    std::ifstream logFile(base / "window" / "out" / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Window: OpenGL ES 3"), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("screen 135x292"), std::string::npos);
    EXPECT_NE(log.find("Sound: dummy, 48000 Hz stereo"), std::string::npos);
    fs::remove_all(base);
}

TEST(WindowRunTest, WithoutAVisitTheFramesTakeRealTimeAndSecondsAreGameTime) {
    testing::XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running()) << server.Failure();
    const fs::path dir = fs::path(::testing::TempDir()) / ("window_real_time_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    app::RunOptions o = WindowWithoutVisit(dir, 120, 260, 1.0);
    o.fps = 10;  // a frame count at this rate would be 10 frames
    std::FILE* sink = std::tmpfile();
    EXPECT_EQ(app::Run(o, sink, sink, app::OpenWindowDriver), app::kClean);
    std::fclose(sink);
    std::ifstream in(dir / "out" / "summary.json");
    const auto summary = nlohmann::json::parse(in);
    const double game = summary["gameSeconds"].get<double>();
    EXPECT_GE(game, 1.0 - 1e-6);
    EXPECT_LT(game, 1.2);
    // Nothing moves on the programme's first screen: the idle window steps about
    // ten frames a second, not the virtual display's sixty.
    EXPECT_GE(summary["frames"].get<int>(), 5);
    EXPECT_LE(summary["frames"].get<int>(), 20);
    EXPECT_GE(summary["wallSeconds"].get<double>(), 0.9 * game);
    fs::remove_all(dir);
}

TEST(WindowRunTest, TheScreenAskedForIsTheWindowsSizeUnlessTheDisplayIsTooSmall) {
    struct Case {
        int displayWidth, displayHeight;
        const char* says;
        const char* saysNot;
    };
    for (const Case c : {Case{1280, 1400, ", screen 540x1170", "does not fit"},
                         Case{1280, 1024, "Window: the screen 540x1170 does not fit the display (1280x1024 usable): "
                                          "the window opens at 472x1024, the same shape",
                          ", screen 540x1170"}}) {
        SCOPED_TRACE(std::to_string(c.displayWidth) + "x" + std::to_string(c.displayHeight));
        testing::XvfbServer server(c.displayWidth, c.displayHeight);
        ASSERT_TRUE(server.Running()) << server.Failure();
        const fs::path dir = fs::path(::testing::TempDir()) / ("window_size_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        const app::RunOptions o = WindowWithoutVisit(dir, 540, 1170, 0.2);
        std::FILE* sink = std::tmpfile();
        EXPECT_EQ(app::Run(o, sink, sink, app::OpenWindowDriver), app::kClean);
        std::fclose(sink);
        std::ifstream logFile(dir / "out" / "log.txt");
        const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find(c.says), std::string::npos) << log.substr(0, 2000);
        EXPECT_EQ(log.find(c.saysNot), std::string::npos) << log.substr(0, 2000);
        fs::remove_all(dir);
    }
}

TEST(WindowRunTest, WithoutAWindowSystemTheRunnerSaysSoInOneLineAndExitsTwo) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + ARDENO_BIN +
                                " run " + SOURCE_ROOT + "/scenes/orchestra/main.json --window --quiet --out " +
                                ::testing::TempDir() + "/no_window_out_" + std::to_string(::getpid()) + " 2>&1";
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
