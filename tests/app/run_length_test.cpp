// How long a run goes, from its options and its visit.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "app/run_length.h"
#include "app/run_options.h"

namespace ardeno::app {
namespace {

// Each row changes default options, and LengthOf must turn them into a frame count, a game-time
// limit and an endless flag. An explicit frame count or seconds wins over the visit's last step:
// seconds 1.0 with a last step at 2.0 gives 30 frames at the default 30 fps, not 75.
TEST(RunLengthTest, FramesSecondsTheVisitOrTheDefault) {
    constexpr long long kUntilClosed = std::numeric_limits<long long>::max();
    struct Case {
        const char* name;
        std::function<void(RunOptions&)> change;
        // Empty means a run without a visit. A last step at 2.0 s with fps 10 gives (2.0 + 0.5) *
        // 10 = 25 frames.
        std::optional<double> visitLastStep;
        long long frames;
        std::optional<double> gameSeconds;
        bool endless;
        // Set only for a visit that ends itself, where it caps the count: 500 asked for becomes
        // 74, while 50 stays 50.
        std::optional<long long> framesBeforeEnd = std::nullopt;
    };
    const Case cases[] = {
        {"ten seconds headless", [](RunOptions&) {}, std::nullopt, 300, std::nullopt, false},
        {"frames", [](RunOptions& o) { o.frames = 7; }, 2.0, 7, std::nullopt, false},
        {"seconds at the rate, not one frame more", [](RunOptions& o) { o.seconds = 1.0; }, 2.0, 30, std::nullopt,
         false},
        {"a part of a frame is a frame", [](RunOptions& o) { o.seconds = 1.01; }, std::nullopt, 31, std::nullopt,
         false},
        {"the visit's last step and half a second", [](RunOptions& o) { o.fps = 10; }, 2.0, 25, std::nullopt, false},
        {"a window until it is closed", [](RunOptions& o) { o.window = true; }, std::nullopt, kUntilClosed,
         std::nullopt, true},
        {"a window's seconds are game time",
         [](RunOptions& o) {
             o.window = true;
             // Without a visit the limit is carried in gameSeconds, not turned into 60 frames, and
             // the run still counts as endless.
             o.seconds = 2.0;
         },
         std::nullopt, kUntilClosed - 1, 2.0, true},
        {"a window's frames are counted",
         [](RunOptions& o) {
             o.window = true;
             o.frames = 12;
         },
         std::nullopt, 12, std::nullopt, false},
        {"a window with a visit goes on the visit's frames",
         [](RunOptions& o) {
             o.window = true;
             // The same options with a visit give 2.0 * 30 = 60 counted frames and no game-time
             // limit.
             o.seconds = 2.0;
         },
         5.0, 60, std::nullopt, false},
        // The demo visit ends itself at 41.5 s: frame 1245 is due, 1244 run, not 1260.
        {"a visit that ends itself", [](RunOptions&) {}, 41.5, 1244, std::nullopt, false, 1244},
        {"--frames beyond the visit's end", [](RunOptions& o) { o.frames = 500; }, 2.5, 74, std::nullopt, false, 74},
        {"--frames before the visit's end", [](RunOptions& o) { o.frames = 50; }, 2.5, 50, std::nullopt, false, 74},
    };
    for (const Case& c : cases) {
        // Fresh options for each row keep one row's change out of the next.
        RunOptions o;
        c.change(o);
        const RunLength length = LengthOf(o, c.visitLastStep, c.framesBeforeEnd);
        EXPECT_EQ(length.frames, c.frames) << c.name;
        EXPECT_EQ(length.gameSeconds, c.gameSeconds) << c.name;
        EXPECT_EQ(length.endless, c.endless) << c.name;
    }
}

}  // namespace
}  // namespace ardeno::app
