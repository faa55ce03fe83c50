// A run made ready from its options: the folders made, the world with its scene,
// the sinks, the visit, the camera and the frame driver, and how long it goes.
// The frame loop (frame_loop.h) drives it; the report (run_report.h) tells of it.
#pragma once

#include <cstdio>
#include <memory>

#include "app/frame_driver.h"
#include "app/run_folders.h"
#include "app/run_length.h"
#include "app/run_options.h"
#include "app/run_sinks.h"

namespace engine {
class World;
}

namespace ardeno::app {

class CardRegistration;
class HeadlessCamera;
class RunLog;
class VisitPlayer;

struct PreparedRun {
    explicit PreparedRun(const RunOptions& o);
    ~PreparedRun();
    PreparedRun(const PreparedRun&) = delete;
    PreparedRun& operator=(const PreparedRun&) = delete;

    RunOptions options;
    RunFolders folders;
    // Before the world: a window goes after it (its camera may outlive the world).
    std::unique_ptr<FrameDriver> driver;
    std::unique_ptr<engine::World> world;
    std::shared_ptr<RunLog> log;
    RunSinks sinks;
    std::unique_ptr<VisitPlayer> visit;         // with --visit
    std::unique_ptr<HeadlessCamera> ownCamera;  // headless with --camera: read by the frame loop
    camera::LiveCamera* camera = nullptr;       // the run's live camera (its own or the window's), or none
    std::unique_ptr<CardRegistration> registration;  // with --truth: measured after each frame
    RunLength length;
};

// Checks the options, reads the visit, opens the window (openWindow; none: --window
// is refused), makes the folders, points the codec at its cache and library, builds
// the world and loads the scene, adds the sinks, starts the visit, opens the
// camera and reads its truth. Null when the run cannot start: what is wrong is then on err (the exit
// status is kBadRun).
std::unique_ptr<PreparedRun> PrepareRun(const RunOptions& options, const WindowOpener& openWindow, std::FILE* err);

}  // namespace ardeno::app
