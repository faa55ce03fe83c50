// The runner's two jobs: run a scene on a fixed frame step (optionally driven by a
// visit script) and write its outputs; and check scenes without running them.
//
// Exit statuses: 0 a clean run; 1 error lines were logged (a failed expectation is
// one); 2 bad arguments, or a scene or visit script that does not load.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ardeno::app {

enum ExitStatus : int { kClean = 0, kErrorsLogged = 1, kBadRun = 2 };

struct RunOptions {
    std::filesystem::path scene;
    std::filesystem::path visit;         // empty: no visit script
    std::optional<double> seconds;       // how long; else frames; else the visit's end
    std::optional<long long> frames;
    float fps = 30;
    int screenWidth = 1080;
    int screenHeight = 2340;
    std::filesystem::path data;          // persistent data folder; empty: DefaultDataFolder()
    std::filesystem::path out = "ardeno-out";
    std::filesystem::path assets;        // empty: the scene's own assets folder
    std::filesystem::path codecFolder;   // where libBridgeCodecZyd.so is; empty: the bridge's own search
    bool framesPng = false;
    bool video = false;
    bool sound = false;
    bool realTime = false;
    bool interactive = false;            // a person at a terminal: open-URL may start a browser
    bool progress = true;
    // In a desktop window (app/window) in real time, until the window is closed
    // unless a length or a visit script says otherwise.
    bool window = false;
    bool fullscreen = false;
    // A camera in place of the visit's tracking (a device or a video file), headless
    // or in the window: headless, frame i of a video is the picture of run frame i.
    std::string camera;
    std::filesystem::path calibration;   // the camera's calibration file; empty: from fov
    std::optional<double> fov;           // the camera's vertical field of view without one
    // With a camera video: the true card corners of its frames (film_visit's
    // OUT.truth.json); the run then measures how far the drawn card lies from them.
    std::filesystem::path truth;

};

// $XDG_DATA_HOME/ardeno, else $HOME/.local/share/ardeno.
std::filesystem::path DefaultDataFolder();
// Where the codec keeps downloaded sequences: beside the data folder ("<data>-zyd-cache").
std::filesystem::path CacheFolderFor(const std::filesystem::path& data);

// Runs; progress goes to err, the closing report (outputs, one-line summary) to out.
int Run(const RunOptions& options, std::FILE* out, std::FILE* err);
// Loads each scene as a check; every problem to out. 0 when all load, else 1.
int Check(const std::vector<std::filesystem::path>& scenes, const std::filesystem::path& assets, std::FILE* out);

}  // namespace ardeno::app
