// Texture encodings: byte sizes as the player allocates them, and a round trip
// through each encoder that keeps the synthetic frame code readable.
#include <gtest/gtest.h>

#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_compressor.h"

namespace zyd {
namespace {

// Expected sizes come from each format's block layout. The 4-bit formats take half a byte a pixel
// and Pvrtc2 a quarter. Astc8x8 spends 16 bytes on each 8 × 8 block and rounds partial blocks up:
// 1000 / 8 is exactly 125 blocks a side, while 1001 needs 126.
TEST(TextureCompressor, ByteSizesMatchThePlayersBuffers) {
    const struct {
        Encoding encoding;
        uint32_t size;
        size_t bytes;
    } cases[] = {
        {Encoding::Dxt1, 1024, 1024 * 1024 / 2},   {Encoding::Etc1, 1024, 1024 * 1024 / 2},
        {Encoding::Pvrtc4, 1024, 1024 * 1024 / 2}, {Encoding::Pvrtc2, 1024, 1024 * 1024 / 4},
        {Encoding::Astc8x8, 1024, 128 * 128 * 16}, {Encoding::Astc8x8, 1000, 125 * 125 * 16},
        {Encoding::Astc8x8, 1001, 126 * 126 * 16},
    };
    for (const auto& c : cases) EXPECT_EQ(TextureBytes(c.encoding, c.size), c.bytes) << c.size;
}

TEST(TextureCompressor, EveryEncodingKeepsTheFrameCodeReadable) {
    SynthPerformer performer(64, 128);
    Model model;
    std::vector<uint8_t> rgba, blocks, back;
    TextureCompressor codec;
    std::string error;
    for (Encoding e : {Encoding::Dxt1, Encoding::Etc1, Encoding::Pvrtc2, Encoding::Pvrtc4, Encoding::Astc8x8})
        for (uint32_t frame : {0u, 1u, 0xA5C3u, 65535u}) {
            SCOPED_TRACE(std::string(EncodingName(e)) + " frame " + std::to_string(frame));
            performer.Frame(frame, &model, &rgba);
            ASSERT_TRUE(codec.Compress(rgba.data(), 128, e, &blocks, &error)) << error;
            EXPECT_EQ(blocks.size(), TextureBytes(e, 128));
            ASSERT_TRUE(codec.Decompress(blocks.data(), blocks.size(), 128, e, &back, &error)) << error;
            // The frame number has to come back exactly, not nearly. 0 and 65535 are the ends of
            // the 16-bit range, and 0xA5C3 mixes set and clear bits.
            EXPECT_EQ(ReadFrameCode(back.data(), 128), int(frame));
            // The picture below the code survives too: mean error per channel stays small.
            double err = 0;
            // Starts 40 rows down, at byte 128 * 40 * 4 = 20480, and leaves out every fourth byte,
            // which is alpha.
            for (size_t i = 128 * 40 * 4; i < rgba.size(); ++i)
                if (i % 4 != 3) err += std::abs(int(rgba[i]) - int(back[i]));
            // The byte count includes alpha but the sum does not, so dividing by 0.75 makes it a
            // mean over colour bytes alone: 45056 bytes here, 33792 of them colour.
            EXPECT_LT(err / double(rgba.size() - 128 * 40 * 4) / 0.75, 12.0);
        }
}

// 96 is no power of two, which PVRTC needs, and 30 does not divide into ETC1's 4 × 4 blocks.
TEST(TextureCompressor, RefusesSizesAnEncodingCannotStore) {
    std::string error;
    EXPECT_FALSE(TextureSizeSupported(Encoding::Pvrtc4, 96, &error));
    EXPECT_FALSE(TextureSizeSupported(Encoding::Etc1, 30, &error));
    EXPECT_TRUE(TextureSizeSupported(Encoding::Astc8x8, 30, &error));
    EXPECT_FALSE(TextureSizeSupported(Encoding::Dxt1, 0, &error));
}

}  // namespace
}  // namespace zyd
