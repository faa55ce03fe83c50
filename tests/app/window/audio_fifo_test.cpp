// The bounded sample queue between the frame loop and the sound device.
#include <gtest/gtest.h>

#include <vector>

#include "app/window/audio_fifo.h"

namespace ardeno::window {
namespace {

// Stereo frames numbered from first: left = n, right = -n.
std::vector<float> Frames(int first, int count) {
    std::vector<float> v;
    for (int n = first; n < first + count; ++n) {
        v.push_back(static_cast<float>(n));
        v.push_back(static_cast<float>(-n));
    }
    return v;
}

TEST(AudioFifoTest, PlaysInOrderAcrossTheRingsEndAndSilenceWhenDry) {
    AudioFifo fifo(8);
    std::vector<float> out(10);
    EXPECT_EQ(fifo.Push(Frames(0, 6)), 0u);
    EXPECT_EQ(fifo.Pull(out), 5u);
    EXPECT_EQ(fifo.Push(Frames(6, 6)), 0u);  // wraps
    EXPECT_EQ(fifo.Queued(), 7u);
    std::vector<float> rest(16, 9.0f);
    EXPECT_EQ(fifo.Pull(rest), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rest[static_cast<size_t>(i) * 2], 5 + i);
        EXPECT_EQ(rest[static_cast<size_t>(i) * 2 + 1], -(5 + i));
    }
    EXPECT_EQ(rest[14], 0.0f) << "what the queue lacks is silence";
    EXPECT_EQ(rest[15], 0.0f);
}

TEST(AudioFifoTest, KeepsTheNewestSamplesWhenFull) {
    struct Case {
        size_t queued, pushed, dropped;
        int firstKept;
    };
    for (const Case c : {Case{6, 4, 2, 2}, Case{0, 12, 4, 4}, Case{8, 8, 8, 8}}) {
        AudioFifo fifo(8);
        fifo.Push(Frames(0, static_cast<int>(c.queued)));
        EXPECT_EQ(fifo.Push(Frames(static_cast<int>(c.queued), static_cast<int>(c.pushed))), c.dropped)
            << c.queued << " + " << c.pushed;
        EXPECT_EQ(fifo.Queued(), 8u);
        std::vector<float> out(2);
        fifo.Pull(out);
        EXPECT_EQ(out[0], c.firstKept) << c.queued << " + " << c.pushed;
    }
}

TEST(AudioFifoTest, AnOddSampleCountLosesItsLastSample) {
    AudioFifo fifo(4);
    const std::vector<float> odd = {1, 2, 3};
    fifo.Push(odd);
    EXPECT_EQ(fifo.Queued(), 1u);
}

}  // namespace
}  // namespace ardeno::window
