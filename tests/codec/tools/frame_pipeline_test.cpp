// The tool's frame pipeline: frames made on several threads, taken in order, stopped at the
// first failure; and the progress bar's time left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "codec/tools/ordered_parallel.h"
#include "codec/tools/progress_bar.h"

namespace zyd::test {
namespace {

// Runs the pipeline with small callbacks that record what they are given: make fills a slot, take
// reads the same slot back, and either one ends the run by returning false with a reason. The
// progress bar is checked through the text it builds from counts and elapsed seconds, so no
// terminal or real delay is involved.
TEST(OrderedParallel, TakesEveryFrameInOrderWhileMakingOnSeveralThreads) {
    constexpr uint32_t kFrames = 200, kThreads = 4;
    // One cell per slot, not per frame, so a slot reused before its frame was taken shows up as a
    // wrong number. ~0u is no frame's index.
    std::vector<uint32_t> made(OrderedSlots(kThreads), ~0u), taken;
    std::atomic<int> busy{0}, mostBusy{0};
    std::string error;
    const bool ok = OrderedParallel(
        kFrames, kThreads,
        [&](uint32_t i, uint32_t slot, std::string*) {
            const int now = ++busy;
            // Raises mostBusy to now unless another thread has stored as much already; a failed
            // exchange reloads seen, so the loop ends.
            for (int seen = mostBusy; now > seen && !mostBusy.compare_exchange_weak(seen, now);) {}
            // Later frames finish first now and then: the order must come from the taking.
            std::this_thread::sleep_for(std::chrono::microseconds((kFrames - i) % 7 * 50));
            made[slot] = i;
            --busy;
            return true;
        },
        [&](uint32_t i, uint32_t slot, std::string*) {
            EXPECT_EQ(made[slot], i) << "slot " << slot << " holds another frame";
            // There is no lock here: the test relies on calls of take not overlapping.
            taken.push_back(i);
            return true;
        },
        &error);
    EXPECT_TRUE(ok) << error;
    ASSERT_EQ(taken.size(), kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) EXPECT_EQ(taken[i], i);
    EXPECT_GT(mostBusy.load(), 1) << "frames were made one at a time";
}

TEST(OrderedParallel, StopsAtTheFirstFailureOfEitherSide) {
    for (const bool inMake : {true, false}) {
        SCOPED_TRACE(inMake ? "make fails" : "take fails");
        std::vector<uint32_t> taken;
        std::string error;
        const bool ok = OrderedParallel(
            100, 3,
            [&](uint32_t i, uint32_t, std::string* why) {
                if (inMake && i == 40) {
                    *why = "frame 40 is broken";
                    return false;
                }
                return true;
            },
            [&](uint32_t i, uint32_t, std::string* why) {
                if (!inMake && i == 40) {
                    *why = "frame 40 is broken";
                    return false;
                }
                taken.push_back(i);
                return true;
            },
            &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "frame 40 is broken");
        // Frames 0 to 39 are the most that can be taken. Fewer is accepted, as a failing make may
        // end the run before earlier frames are taken.
        ASSERT_LE(taken.size(), 40u) << "nothing is taken after the failure";
        for (uint32_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
    }
    std::string error;
    // Both callbacks would fail, so success shows that neither decides the result when there are
    // no frames.
    EXPECT_TRUE(OrderedParallel(
        0, 4, [](uint32_t, uint32_t, std::string*) { return false; },
        [](uint32_t, uint32_t, std::string*) { return false; }, &error));
}

TEST(ProgressBar, ShowsTheTimeLeftFromThePaceSoFar) {
    const struct {
        uint32_t done, total;
        double seconds;
        const char* ends;
    } cases[] = {
        {0, 300, 0, "] 0/300"},                  // no pace yet
        {100, 300, 10, "] 100/300, 0:20 left"},  // 10 s a hundred frames
        {1, 3601, 1, "] 1/3601, 1:00:00 left"},
        {300, 300, 99, "] 300/300"},                                     // done: nothing left to say
        {10, 300, std::numeric_limits<double>::infinity(), "] 10/300"},  // a clock that makes no sense
    };
    for (const auto& c : cases) {
        const std::string line = ProgressBar::Line("importing", c.done, c.total, c.seconds);
        EXPECT_TRUE(line.starts_with("importing [")) << line;
        EXPECT_TRUE(line.ends_with(c.ends)) << line;
    }
    // 150 of 300 fills half of the 40 cells.
    EXPECT_NE(ProgressBar::Line("x", 150, 300, 1).find("[" + std::string(20, '#') + std::string(20, ' ') + "]"),
              std::string::npos);
}

}  // namespace
}  // namespace zyd::test
