// Real-time playback of one sequence through the codec's entry points, as the player
// polls it (once per display frame), with the figures a viewer would notice.
#pragma once

#include <string>

#include "codec/playback/play_schedule.h"

namespace zyd::bench {

struct PlayOptions {
    double seconds = 4.0;      // of play after the first Play
    double displayHz = 60.0;   // polls per second
    // The steady-state CPU figure leaves out this first span, in which the reader
    // fills its read-ahead window.
    double settleSeconds = 1.0;
    // What follows the last frame: Loop wraps to the first, Reverse plays back to it.
    OutRangeMode mode = OutRangeMode::Loop;
};

struct ScheduleFigures {
    bool opened = false;
    std::string error;            // CreateSequence's message when not opened
    int frames = 0;               // of the sequence
    double frameRate = 0;         // its own, frames per second
    double firstModelMs = -1;     // CreateSequence (Play at once) to the first model a poll got; -1: none
    int due = 0;                  // frames the play clock stepped through during the run
    int delivered = 0;            // models handed over
    int onTime = 0;               // due frames shown within one frame period of their time
    int offSchedule = 0;          // due - onTime: frames shown late or never
    double worstLagFrames = 0;    // the furthest a shown model was behind the clock
    double codecCpuPercent = 0;   // the codec's threads (named zyd-*), percent of one core
    double readerCpuPercent = 0, decodeCpuPercent = 0, helperCpuPercent = 0;  // its parts
    double steadyCpuPercent = 0;        // the codec's threads after settleSeconds
    double codecSwitchesPerSecond = 0;  // their context switches (wake-ups and preemptions)
};

// Opens `pathOrUrl` (a file or an http address), plays it from its first frame at its
// own frame rate and polls UpdateModel at `displayHz` for `seconds`, then closes it.
// The clock's steps are followed across the wrap or the turn (options.mode). Runs on the calling thread; the codec
// threads' CPU is read from the kernel's per-thread run times over the played span.
// With ZYD_PLAY_TRACE set, each step of the clock shown late or never is printed to stderr.
ScheduleFigures PlayRealTime(const std::string& pathOrUrl, const PlayOptions& options = {});

// PlayRealTime over loopback HTTP: the file at `path` served by a ThrottledServer at
// `bitsPerSecond` (a phone's 20 Mbit/s by default) for the length of the run.
// Not opened, with the reason in `error`, when the file cannot be read.
ScheduleFigures PlayOverThrottledHttp(const std::string& path, double bitsPerSecond = 20e6,
                                      const PlayOptions& options = {});

}  // namespace zyd::bench
