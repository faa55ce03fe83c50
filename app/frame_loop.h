// Driving a prepared run: frame after frame until its length, the visit's end or
// the driver's (a closed window). Before each frame the run's own camera and the
// visit get their turn, after it the card's registration is measured (--truth);
// the driver gives each frame's time and keeps the pace.
#pragma once

#include <chrono>
#include <cstdio>

namespace ardeno::app {

struct PreparedRun;

struct DriveResult {
    long long frames = 0;  // frames run
    // When the frames began: the wall time of a run goes on until its files are
    // finished (a video's encoder flushes when it closes).
    std::chrono::steady_clock::time_point started{};
    // The signal (SIGINT, SIGTERM) that stopped the run after its last frame, or 0.
    int interruptedBy = 0;
    double WallSeconds() const;
};

// Progress goes to err (unless the options say not, or the run is endless). A SIGINT
// or SIGTERM stops it at the end of the frame under way (interrupt.h).
DriveResult Drive(PreparedRun& run, std::FILE* err);

}  // namespace ardeno::app
