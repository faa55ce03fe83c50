// The runner's two jobs: run a scene (headless on a fixed frame step, optionally
// driven by a visit script, in real time, or in a window) and write its outputs;
// and check scenes without running them.
//
// A run is Prepare (prepared_run.h) -> Drive (frame_loop.h) -> Report (run_report.h).
//
// Exit statuses: 0 a clean run; 1 error lines were logged (a failed expectation is
// one); 2 bad arguments, or a scene or visit script that does not load.
#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/frame_driver.h"
#include "app/run_options.h"

namespace ardeno::app {

// Runs; progress goes to err, the closing report (outputs, one-line summary) to out.
// openWindow opens the window of a --window run (window_driver.h); without one such
// a run is refused.
int Run(const RunOptions& options, std::FILE* out, std::FILE* err, const WindowOpener& openWindow = {});
// Loads each scene as a check; every problem to out. kClean when all load, else
// kBadRun: the status a run of a scene that does not load ends with.
int Check(const std::vector<std::filesystem::path>& scenes, const std::filesystem::path& assets, std::FILE* out);

}  // namespace ardeno::app
