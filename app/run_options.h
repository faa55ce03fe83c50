// What a run is asked to do (the `ardeno run` options), the check of their ranges,
// and the exit statuses a run ends with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
    float screenDpi = 0;                 // 0: unknown (a canvas scaler's fallback)
    // The pixels a notch, rounded corners or system bars take from each edge.
    float safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;
    // With a visit: the UI checked before each frame as a finger meets it, buttons
    // at least this many millimetres a side (needs screenDpi).
    std::optional<float> checkLayoutMm;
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
    // Every log line on the terminal too, the libraries' own and the debug lines.
    bool verbose = false;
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

// What is wrong with the options, as the one line the runner prints ("--fps must
// be ..."); empty when they may run. Looks at no file.
std::string CheckRunOptions(const RunOptions& options);

}  // namespace ardeno::app
