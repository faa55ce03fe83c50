// How long a run goes: its frames, or in a window the game time it reaches.
#pragma once

#include <optional>

namespace ardeno::app {

struct RunOptions;

struct RunLength {
    long long frames = 0;
    // In a window without a visit, --seconds is the game time reached (the window's
    // frames are as long as the display makes them): the run ends there, frames uncounted.
    std::optional<double> gameSeconds;
    // No frame count to go towards (a window open until it is closed, or game time):
    // the window itself is then the run's progress.
    bool endless = false;
};

// --frames; else --seconds at --fps; else the visit's last step and half a second
// more (visitLastStep: its game time, none without a visit); else ten seconds, or
// in a window until it is closed. A visit that ends itself (visitFramesBeforeEnd: the
// frames run before its end step) makes the run no longer than that, so the count the
// progress goes towards is the one the run reaches.
RunLength LengthOf(const RunOptions& options, std::optional<double> visitLastStep,
                   std::optional<long long> visitFramesBeforeEnd = std::nullopt);

}  // namespace ardeno::app
