// The runner's exit statuses and outputs: a clean run, errors logged, and the runs
// that cannot start (bad arguments, a scene or visit that does not load).
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "platform/engine/media/png_file.h"

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() {
        dir = fs::path(::testing::TempDir()) /
              ("runner_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("scene.json", R"({"objects": [
            {"name": "ARCamera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "Lake", "active": false, "components": [
              {"type": "ImageTarget", "imageName": "lake"},
              {"type": "StateMachine", "fsmName": "Lake FSM", "description": {"states": [
                {"name": "Wait", "actions": [{"type": "Wait", "params": {"time": 0.2, "finishEvent": "FINISHED"}}],
                 "transitions": {"FINISHED": "Done"}}, {"name": "Done"}]}}]}]})");
        Write("broken.json", R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fieldOfView": "wide"}]}]})");
        options.scene = dir / "scene.json";
        options.out = dir / "out";
        options.data = dir / "data";
        options.screenWidth = 64;
        options.screenHeight = 128;
        options.progress = false;
    }
    ~RunnerTest() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int Run() {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int status = ardeno::app::Run(options, out, err);
        errText = Read(err);
        outText = Read(out);
        return status;
    }
    static std::string Read(std::FILE* f) {
        std::rewind(f);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
        return s;
    }
    fs::path dir;
    RunOptions options;
    std::string outText, errText;
};

TEST_F(RunnerTest, AVisitsScreenshotsShowTheDrawnFrameWithoutVideoOrFrames) {
    Write("drawn.json", R"({"objects": [
        {"name": "ARCamera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Sign", "position": [0, 0, 2], "components": [
          {"type": "TextMesh", "text": "WWWW", "characterSize": 0.5, "color": [1, 1, 1, 1]}]}]})");
    Write("visit.json", R"({"steps": [{"at": 0.1, "screenshot": "drawn"}]})");
    options.scene = dir / "drawn.json";
    options.visit = dir / "visit.json";
    ASSERT_EQ(Run(), kClean) << errText;
    engine::RgbaImage image;
    std::string error;
    ASSERT_TRUE(engine::ReadPng((dir / "out" / "screenshots" / "drawn.png").string(), image, &error)) << error;
    ASSERT_FALSE(image.pixels.empty());
    // The clear colour fills the corner; the text's pixels differ from it.
    const std::uint8_t* corner = image.pixels.data();
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        if (std::abs(int(image.pixels[i]) - int(corner[0])) > 40) ++differing;
    EXPECT_GT(differing, 0u) << "a screenshot of a plain run shows what is drawn, not only the background";
}

TEST_F(RunnerTest, ARelativeOutputFolderHoldsTheScreenshots) {
    Write("visit.json", R"({"steps": [{"at": 0.1, "screenshot": "first"}]})");
    options.visit = dir / "visit.json";
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    options.out = "relative-out";
    const int status = Run();
    fs::current_path(before);
    ASSERT_EQ(status, kClean) << errText;
    EXPECT_TRUE(fs::exists(dir / "relative-out" / "screenshots" / "first.png"));
    EXPECT_FALSE(fs::exists(dir / "relative-out" / "relative-out")) << "the folder is not taken twice";
}

TEST_F(RunnerTest, ACleanRunWritesItsLogAndSummary) {
    Write("visit.json", R"({"steps": [{"at": 0.1, "track": "lake", "camera": {"position": [0, 0, -1]}},
                                      {"at": 0.5, "screenshot": "found"},
                                      {"at": 0.6, "expect": {"event": "FINISHED", "machine": "Lake"}},
                                      {"at": 0.6, "expect": {"noErrors": true}}]})");
    options.visit = dir / "visit.json";
    ASSERT_EQ(Run(), kClean) << errText;
    const auto summary = nlohmann::json::parse(Slurp(dir / "out" / "summary.json"));
    // The visit's last step and half a second more.
    EXPECT_EQ(summary["frames"], 33);
    EXPECT_EQ(summary["eventsSent"]["Lake"]["machine"], "Lake FSM");
    EXPECT_EQ(summary["eventsSent"]["Lake"]["events"]["FINISHED"], 1);
    EXPECT_EQ(summary["expectations"]["passed"], 2);
    EXPECT_EQ(summary["logLines"]["error"], 0);
    EXPECT_EQ(summary["exitStatus"], 0);
    EXPECT_TRUE(fs::exists(dir / "out" / "screenshots" / "found.png"));
    EXPECT_NE(Slurp(dir / "out" / "log.txt").find("] info: visit: as expected: the event 'FINISHED' sent to 'Lake'"),
              std::string::npos);
    EXPECT_NE(outText.find("ok: 33 frames"), std::string::npos) << outText;
    // The codec's cache sits beside the data folder.
    EXPECT_EQ(std::string(std::getenv("ZYD_CACHE_DIR")), (fs::absolute(dir) / "data-zyd-cache").lexically_normal().string());
}

// The closing line counts in words that fit the number and marks each answer that is
// the default one.
TEST_F(RunnerTest, TheClosingLineSaysOneErrorAndMarksTheDefaultAnswers) {
    Write("fails.json", R"({"steps": [{"at": 0.1, "expect": {"answer": "lakeAnswer", "equals": 3}}]})");
    options.visit = dir / "fails.json";
    fs::create_directories(dir / "data" / "settings");
    Write("data/settings/instruments-setting.txt", R"({"lakeAnswer":4,"forestAnswer":4,"desertAnswer":7})");
    ASSERT_EQ(Run(), kErrorsLogged) << errText;
    EXPECT_NE(outText.find(", 1 error, "), std::string::npos) << outText;
    EXPECT_NE(outText.find("answers lake 4, forest 4 (default), desert 7 (default)"), std::string::npos) << outText;
    const auto summary = nlohmann::json::parse(Slurp(dir / "out" / "summary.json"));
    EXPECT_EQ(summary["status"], "errors");
    EXPECT_EQ(summary["answers"]["lakeAnswer"], 4) << "the file's own object";
}

// The progress goes towards the frames the run reaches: a visit that ends itself at
// 0.5 s runs 14 frames at 30 a second (frame 15 is due when it ends), not the 42 its
// last step and half a second would give.
TEST_F(RunnerTest, TheProgressCountsTowardsTheFramesThatRun) {
    Write("ends.json", R"({"steps": [{"at": 0.2, "expect": {"noErrors": true}}, {"at": 0.5, "end": true},
                                     {"at": 0.9, "expect": {"noErrors": true}}]})");
    options.visit = dir / "ends.json";
    options.progress = true;
    ASSERT_EQ(Run(), kClean) << errText;
    EXPECT_EQ(errText.rfind("frame 1/14 ", 0), 0u) << errText;
    EXPECT_NE(errText.find(" left\n"), std::string::npos) << errText;
    EXPECT_NE(errText.find("ran 14 frames, "), std::string::npos) << errText;
    EXPECT_EQ(errText.find("/42"), std::string::npos) << errText;
}

TEST_F(RunnerTest, ExitStatusesSayHowTheRunWent) {
    Write("fails.json", R"({"steps": [{"at": 0.1, "expect": {"answer": "lakeAnswer", "equals": 3}}]})");
    Write("lost.json", R"({"steps": [{"at": 0.1, "track": "desert"}]})");
    Write("garbled.json", R"({"steps": [{"at": 0.1}]})");
    Write("typo.json", R"({"steps": [{"at": 3.0, "tap": "Lake/Buton"}, {"at": 3.5, "expect": {"noErrors": true}}]})");
    struct Case {
        const char* name;
        std::function<void(RunOptions&)> change;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"frames", [](RunOptions& o) { o.frames = 3; }, kClean, ""},
        {"failed expectation", [&](RunOptions& o) { o.visit = dir / "fails.json"; }, kErrorsLogged,
         "expected lakeAnswer = 3 (got no answer file)"},
        {"broken scene", [&](RunOptions& o) { o.scene = dir / "broken.json"; }, kBadRun,
         "/objects/0/components/0/fieldOfView: expected number, got text"},
        {"missing scene", [&](RunOptions& o) { o.scene = dir / "none.json"; }, kBadRun, "cannot read the file"},
        {"visit without its image", [&](RunOptions& o) { o.visit = dir / "lost.json"; }, kBadRun,
         "no image target stands for the image 'desert' (the scene's images: lake)"},
        {"garbled visit", [&](RunOptions& o) { o.visit = dir / "garbled.json"; }, kBadRun, "a step needs one action"},
        // Refused before the first frame, not reported when the tap comes and again by
        // the expectation after it.
        {"a typo in a tap path", [&](RunOptions& o) { o.visit = dir / "typo.json"; }, kBadRun,
         "typo.json: /steps/0: no object at path 'Lake/Buton': 'Lake' has no child 'Buton' (it has none)\n"},
        {"no fps", [](RunOptions& o) { o.fps = 0; }, kBadRun, "--fps must be above 0"},
        {"no screen", [](RunOptions& o) { o.screenWidth = 0; }, kBadRun, "--screen must be WxH"},
        {"no frames", [](RunOptions& o) { o.frames = 0; }, kBadRun, "--frames must be above 0"},
        {"full screen without a window", [](RunOptions& o) { o.fullscreen = true; }, kBadRun,
         "--fullscreen needs --window"},
        {"field of view without a camera", [](RunOptions& o) { o.fov = 50; }, kBadRun,
         "--calibration and --fov need --camera"},
        {"calibration without a camera", [&](RunOptions& o) { o.calibration = dir / "scene.json"; }, kBadRun,
         "--calibration and --fov need --camera"},
        {"a flat field of view", [&](RunOptions& o) {
             o.camera = (dir / "none.mp4").string();
             o.fov = 180;
         }, kBadRun, "--fov must be above 0 and below 180 degrees"},
        {"a camera that does not open", [&](RunOptions& o) { o.camera = (dir / "none.mp4").string(); }, kBadRun,
         "the camera '"},
        {"a camera's truth without the camera", [&](RunOptions& o) { o.truth = dir / "scene.json"; }, kBadRun,
         "--truth needs --camera and no --window"},
        {"a window from a runner without one", [](RunOptions& o) { o.window = true; }, kBadRun,
         "--window: this runner was built without a window"},
    };
    const RunOptions base = options;
    for (const Case& c : cases) {
        options = base;
        c.change(options);
        EXPECT_EQ(Run(), c.status) << c.name << "\n" << errText;
        EXPECT_NE(errText.find(c.says), std::string::npos) << c.name << ": " << errText;
    }
}

TEST_F(RunnerTest, TheExecutableParsesItsArguments) {
    const std::string bin = ARDENO_BIN;
    auto run = [&](const std::string& args) {
        const int raw = std::system((bin + " " + args + " > " + (dir / "cli.txt").string() + " 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(run("--help"), 0);
    const std::string help = Slurp(dir / "cli.txt");
    EXPECT_NE(help.find("run"), std::string::npos);
    EXPECT_NE(help.find("check"), std::string::npos);
    EXPECT_EQ(run("run --help"), 0);
    EXPECT_NE(Slurp(dir / "cli.txt").find("--visit"), std::string::npos);
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("run " + (dir / "scene.json").string() + " --frames 2 --seconds 1"), 2);
    EXPECT_EQ(run("run " + (dir / "scene.json").string() + " --screen big"), 2);
    EXPECT_EQ(run("run " + (dir / "scene.json").string() + " --frames 2 --quiet --screen 32x64 --out " +
                  (dir / "cli-out").string() + " --data " + (dir / "cli-data").string()),
              0);
    EXPECT_EQ(run("check " + (dir / "scene.json").string()), 0);
    // A scene that does not load ends check as it ends run.
    EXPECT_EQ(run("check " + (dir / "scene.json").string() + " " + (dir / "broken.json").string()), 2);
    const std::string said = Slurp(dir / "cli.txt");
    for (const char* scene : {"broken.json", "none.json"}) {
        const std::string path = (dir / scene).string();
        EXPECT_EQ(run("run " + path + " --frames 1 --quiet --out " + (dir / "cli-out").string() + " --data " +
                      (dir / "cli-data").string()),
                  2)
            << scene;
        EXPECT_EQ(run("check " + path), 2) << scene;
    }
    EXPECT_NE(said.find("broken.json: /objects/0/components/0/fieldOfView: expected number, got text"), std::string::npos)
        << said;
    EXPECT_NE(said.find("scene.json: ok"), std::string::npos) << said;
}

// x264's lines about each video (about twenty) go to log.txt, not the terminal, unless
// the run is verbose; the engine's debug lines only then.
TEST_F(RunnerTest, TheLibrariesOwnLinesGoToTheLogUnlessVerbose) {
    const std::string bin = ARDENO_BIN;
    for (const bool verbose : {false, true}) {
        const fs::path out = dir / (verbose ? "verbose" : "plain");
        const std::string command = bin + " run " + (dir / "scene.json").string() +
                                    " --frames 3 --quiet --video --screen 32x64 --out " + out.string() + " --data " +
                                    (dir / "data").string() + (verbose ? " --verbose" : "") + " > " +
                                    (dir / "terminal.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string terminal = Slurp(dir / "terminal.txt"), log = Slurp(out / "log.txt");
        EXPECT_NE(log.find("info: FFmpeg (libx264): "), std::string::npos) << log;
        EXPECT_EQ(log.find("[libx264 @"), std::string::npos) << log;
        EXPECT_EQ(terminal.find("libx264") != std::string::npos, verbose) << terminal;
        EXPECT_EQ(terminal.find("info: FFmpeg (libx264): ") != std::string::npos, verbose) << terminal;
    }
    // A camera device that is not there: our one line, not OpenCV's warning beside it.
    const std::string command = bin + " run " + (dir / "scene.json").string() + " --frames 1 --quiet --camera 97 --out " +
                                (dir / "camera").string() + " --data " + (dir / "data").string() + " > " +
                                (dir / "terminal.txt").string() + " 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), kBadRun);
    const std::string terminal = Slurp(dir / "terminal.txt");
    EXPECT_NE(terminal.find("no camera device /dev/video97 on this machine"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("WARN"), std::string::npos) << terminal;
    EXPECT_EQ(std::count(terminal.begin(), terminal.end(), '\n'), 1) << terminal;
}

// A word that is no command, or none, lists the commands; the run's help says what each
// option is when it is not given, the run's length included.
TEST_F(RunnerTest, TheExecutableListsItsCommandsAndShowsItsDefaults) {
    const std::string bin = ARDENO_BIN;
    auto run = [&](const std::string& args) {
        const int raw = std::system((bin + " " + args + " > " + (dir / "cli.txt").string() + " 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    for (const char* args : {"foo", "", "rn scene.json"}) {
        EXPECT_EQ(run(args), 2) << args;
        const std::string said = Slurp(dir / "cli.txt");
        EXPECT_NE(said.find("The commands are:"), std::string::npos) << args << ": " << said;
        EXPECT_NE(said.find("\n  run  "), std::string::npos) << said;
        EXPECT_NE(said.find("\n  check  "), std::string::npos) << said;
        if (*args) {
            const std::string word = std::string(args).substr(0, std::string(args).find(' '));
            EXPECT_NE(said.find("there is no command '" + word + "'"), std::string::npos) << said;
        }
    }
    // A missing --assets folder: one line, and run and check end alike.
    for (const std::string command : {"run", "check"}) {
        EXPECT_EQ(run(command + " " + (dir / "scene.json").string() + " --assets " + (dir / "none").string()), 2);
        const std::string said = Slurp(dir / "cli.txt");
        EXPECT_NE(said.find("assets folder " + (dir / "none").string() + " does not exist"), std::string::npos) << said;
        EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 2) << said;
    }
    EXPECT_EQ(run("run --help"), 0);
    const std::string help = Slurp(dir / "cli.txt");
    for (const char* shown : {"10 s", "30", "1080x2340", "ardeno-out", "$XDG_DATA_HOME/ardeno", "the scene's own"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown << " in\n" << help;
}

}  // namespace
}  // namespace ardeno::app
