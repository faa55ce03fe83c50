// The run's length from its options and its visit.
#include "app/run_length.h"

#include <cmath>
#include <limits>

#include "app/run_options.h"

namespace ardeno::app {

namespace {
// Picks the frame count: --frames, else --seconds, else the visit's last step plus half a second,
// else ten seconds or, in a window, no end.
constexpr long long kUntilClosed = std::numeric_limits<long long>::max();
}  // namespace

RunLength LengthOf(const RunOptions& o, std::optional<double> visitLastStep,
                   std::optional<long long> visitFramesBeforeEnd) {
    RunLength length;
    length.frames = o.window ? kUntilClosed : static_cast<long long>(std::ceil(10.0 * o.fps));
    if (o.frames) length.frames = *o.frames;
    else if (o.seconds) length.frames = static_cast<long long>(std::ceil(*o.seconds * o.fps - 1e-6));
    else if (visitLastStep) length.frames = static_cast<long long>(std::ceil((*visitLastStep + 0.5) * o.fps));
    if (o.window && !visitLastStep && o.seconds && !o.frames) {
        // Here game time is the limit, so the count is set high enough to still be endless below.
        length.gameSeconds = *o.seconds;
        length.frames = kUntilClosed - 1;
    }
    // The visit's own end can only shorten the run, and then replaces the game-time limit.
    if (visitFramesBeforeEnd && *visitFramesBeforeEnd < length.frames) {
        length.frames = *visitFramesBeforeEnd;
        length.gameSeconds.reset();
    }
    length.endless = length.frames >= kUntilClosed - 1;
    return length;
}

}  // namespace ardeno::app
