// The end of a run: summary.json in the output folder (frames, times, the events
// each state machine was sent, the answers, log line counts, expectations,
// screenshots, the camera's cost) and, on out, where the outputs are and the
// one-line summary.
#pragma once

#include <cstdio>

namespace ardeno::app {

struct DriveResult;
struct PreparedRun;

// Writes and prints the report of a run that was driven; returns its exit status
// (kErrorsLogged when an error line was logged, else kClean).
int Report(const PreparedRun& run, const DriveResult& driven, std::FILE* out);

}  // namespace ardeno::app
