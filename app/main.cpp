// ardeno: runs the orchestra app's scenes on a desktop, headless, from data.
//   ardeno run SCENE [--visit FILE] [--seconds S | --frames N] [--fps F] ...
//   ardeno check SCENE...
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "app/runner.h"
#include "app/window_driver.h"

// Turns the command line into a call of Check or Run and returns that call's result as the process
// status. Options are bound by reference to locals and to fields of run, and cli.parse fills them,
// so their values mean nothing before it. A missing or unknown command is answered ahead of the
// parser. After parsing, check returns at once; for run, the optional numbers, the screen size,
// the safe area and the codec folder are worked out by hand before Run is called. Command line
// errors caught here end in kBadRun.
int main(int argc, char** argv) {
    CLI::App cli{"ardeno: the orchestra programme's AR app, run from scene files"};
    cli.require_subcommand(1);

    ardeno::app::RunOptions run;
    std::string screen = "1080x2340";
    std::string scene;
    // The matching fields of run are optional, so these plain values are copied over after the
    // parse, and only when the option was given: --seconds 0 stays different from no --seconds.
    double seconds = 0;
    long long frames = 0;
    bool quiet = false;
    auto* runCmd = cli.add_subcommand("run", "Run a scene on a fixed frame step and write its outputs");
    runCmd->add_option("scene", scene, "The scene file")->required()->check(CLI::ExistingFile);
    runCmd->add_option("--visit", run.visit,
                       "A visit script: tracking, touches, keys, screenshots, expectations (default: none)")
        ->check(CLI::ExistingFile);
    // Neither --seconds nor --frames: the run's length follows its visit, else 10 s.
    auto* secondsOpt = runCmd->add_option("--seconds", seconds,
                                          "Game seconds to run (default: the visit's last step and half a second "
                                          "more; without a visit 10 s; in a window until it is closed)");
    auto* framesOpt = runCmd->add_option("--frames", frames, "Frames to run (default: as --seconds)");
    // Giving both is a parse error, so at most one of run.seconds and run.frames is set below.
    secondsOpt->excludes(framesOpt);
    // capture_default_str puts the value held at this moment into the help text, so the variable
    // must have its default before the option is added.
    runCmd->add_option("--fps", run.fps, "Frames per second of game time")->capture_default_str();
    runCmd->add_option("--screen", screen, "Screen size WxH in pixels")->capture_default_str();
    std::string safeArea;
    runCmd->add_option("--safe-area", safeArea, "Pixels the notch and bars take from the edges: LEFT,TOP,RIGHT,BOTTOM");
    runCmd->add_option("--dpi", run.screenDpi, "The screen's pixels per inch (the UI's physical size)");
    runCmd->add_option("--check-layout", run.checkLayoutMm,
                       "With --visit: every button on the screen, this many millimetres a side at --dpi, "
                       "and under no other (each problem an error)");
    runCmd->add_option("--data", run.data, "The persistent data folder (default $XDG_DATA_HOME/ardeno)");
    runCmd->add_option("--out", run.out, "The output folder")->capture_default_str();
    // A folder that is not there is one line and a bad run's status, for run and check alike.
    const auto assetsFolder = CLI::Validator(
        [](std::string& folder) {
            // A CLI11 validator accepts with an empty string; any other text is the error shown to
            // the user.
            return std::filesystem::is_directory(folder) ? std::string() : "assets folder " + folder + " does not exist";
        },
        "FOLDER");
    runCmd->add_option("--assets", run.assets, "The assets folder (default: the scene's own)")->check(assetsFolder);
    runCmd->add_flag("--frames-png", run.framesPng, "Write every rendered frame as a PNG");
    runCmd->add_flag("--video", run.video, "Write an MP4 with the sound track");
    runCmd->add_flag("--sound", run.sound, "Write the sound mix as WAV");
    runCmd->add_flag("--real-time", run.realTime, "Run at the frame rate instead of as fast as possible");
    runCmd->add_flag("--quiet", quiet, "No progress line");
    runCmd->add_flag("--verbose", run.verbose,
                     "Every log line on the terminal as it comes, the libraries' own (FFmpeg, x264, SDL, ALSA, "
                     "OpenCV) and the debug lines included; log.txt keeps the debug lines too");
    runCmd->add_flag("--window", run.window, "In a desktop window, in real time, until it is closed (H: help)");
    runCmd->add_flag("--fullscreen", run.fullscreen, "The window full screen");
    runCmd->add_option("--camera", run.camera,
                       "Track the cards in a camera (/dev/videoN or a video file) instead of the visit's tracking steps");
    runCmd->add_option("--calibration", run.calibration, "With --camera: its OpenCV calibration file (YAML, XML, JSON)")
        ->check(CLI::ExistingFile);
    runCmd->add_option("--truth", run.truth,
                       "With --camera FILE: the true card corners of its frames (film_visit's .truth.json); "
                       "the run reports how far the drawn card lies from them")
        ->check(CLI::ExistingFile);
    double fov = 0;
    auto* fovOpt = runCmd->add_option("--fov", fov, "With --camera and no calibration: its vertical field of view (degrees, 45)");

    std::vector<std::string> checkScenes;
    std::string checkAssets;
    auto* checkCmd = cli.add_subcommand("check", "Load and validate scenes without running them");
    checkCmd->add_option("scenes", checkScenes, "Scene files")->required()->check(CLI::ExistingFile);
    checkCmd->add_option("--assets", checkAssets, "The assets folder (default: each scene's own)")->check(assetsFolder);

    // A first word that names no command (or none at all) is answered with the list of
    // commands, not with the parser's "arguments were not expected".
    const auto commands = cli.get_subcommands([](CLI::App*) { return true; });
    // argc is tested first because argv[1] is no argument when no word was given.
    const bool known = argc >= 2 && std::any_of(commands.begin(), commands.end(),
                                                [&](CLI::App* sub) { return sub->check_name(argv[1]); });
    // A first word starting with a dash goes on to the parser, so "ardeno --help" still works,
    // while "ardeno rnu" stops here with the list.
    if (argc < 2 || (argv[1][0] != '-' && !known)) {
        std::string names;
        for (const CLI::App* sub : commands) names += "\n  " + sub->get_name() + "  " + sub->get_description();
        if (argc < 2)
            std::fprintf(stderr, "ardeno: which command? The commands are:%s\nardeno --help for more\n", names.c_str());
        else
            std::fprintf(stderr, "ardeno: there is no command '%s'. The commands are:%s\nardeno --help for more\n",
                         argv[1], names.c_str());
        return ardeno::app::kBadRun;
    }

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error and returns the parser's own code. Help comes back as
        // 0 and stays 0; the parser's various error codes all become kBadRun, so a caller sees one
        // status for a bad command line.
        const int code = cli.exit(e);
        return code == 0 ? 0 : ardeno::app::kBadRun;
    }

    // A subcommand tests true when it was on the command line. require_subcommand(1) lets exactly
    // one through, so below this block the command is run.
    if (*checkCmd) {
        std::vector<std::filesystem::path> paths(checkScenes.begin(), checkScenes.end());
        return ardeno::app::Check(paths, checkAssets, stdout);
    }
    run.scene = scene;
    if (*secondsOpt) run.seconds = seconds;
    if (*framesOpt) run.frames = frames;
    if (*fovOpt) run.fov = fov;
    int w = 0, h = 0;
    char x = 0;
    // All three parts must be read: "1080x2340" gives 3, "1080x" only 2, and "1080,2340" gives 3
    // but fails the test of the separator.
    if (std::sscanf(screen.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X')) {
        std::fprintf(stderr, "ardeno run: --screen must be WxH, such as 1080x2340\n");
        return ardeno::app::kBadRun;
    }
    run.screenWidth = w;
    run.screenHeight = h;
    // Without --safe-area the four fields keep the defaults of RunOptions.
    if (!safeArea.empty()) {
        char tail = 0;
        // The last %c catches anything after the fourth number. "0,80,0,40" reads 4 items and
        // passes; "0,80,0,40px" reads 5 and "0,80,0" reads 3, and both are refused.
        if (std::sscanf(safeArea.c_str(), "%f,%f,%f,%f%c", &run.safeLeft, &run.safeTop, &run.safeRight, &run.safeBottom,
                        &tail) != 4) {
            std::fprintf(stderr, "ardeno run: --safe-area must be LEFT,TOP,RIGHT,BOTTOM in pixels, such as 0,80,0,40\n");
            return ardeno::app::kBadRun;
        }
    }
    run.progress = !quiet;
    // A person at a terminal watching in real time may follow links into a browser;
    // batch runs, tests and the demo never start one.
    run.interactive = (run.realTime || run.window) && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && !std::getenv("CI");
    // The build puts the codec library in lib/ beside bin/; an installed runner finds
    // it beside itself or on the library path (the bridge's own search).
    std::error_code ec;
    // The link names the running binary whatever the working folder is. For /x/build/bin/ardeno
    // the two parent_path calls give /x/build, so the library is looked for in /x/build/lib. If
    // the link cannot be read, codecFolder is left as it was.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && std::filesystem::exists(exe.parent_path().parent_path() / "lib" / "libBridgeCodecZyd.so"))
        run.codecFolder = exe.parent_path().parent_path() / "lib";
    return ardeno::app::Run(run, stdout, stderr, ardeno::app::OpenWindowDriver);
}
