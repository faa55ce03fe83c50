// FFmpeg's messages arrive as log lines named after the part that speaks, at a level
// of ours, instead of on stderr.
#include <gtest/gtest.h>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "platform/engine/capture/ffmpeg_log.h"
#include "platform/engine/core/world.h"

namespace engine {
namespace {

TEST(FfmpegLogTest, MessagesBecomeLinesAtOurLevels) {
    World world;
    world.GetLog().ClearSinks();
    auto sink = std::make_shared<MemorySink>();
    world.GetLog().AddSink(sink);
    RouteFfmpegLog();
    RouteFfmpegLog();  // once is enough; twice changes nothing
    // An object with a class names its part: the H.264 encoder's context.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    ASSERT_NE(codec, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    av_log(context, AV_LOG_INFO, "using cpu %s", "capabilities:");
    av_log(context, AV_LOG_INFO, " AVX2\n");
    av_log(nullptr, AV_LOG_ERROR, "a muxer's complaint %d\n", 7);
    av_log(nullptr, AV_LOG_WARNING, "a warning\n");
    av_log(nullptr, AV_LOG_DEBUG, "detail nobody asked for\n");
    avcodec_free_context(&context);
    EXPECT_EQ(sink->Texts(), (std::vector<std::string>{"FFmpeg (libx264): using cpu capabilities: AVX2",
                                                        "FFmpeg: a muxer's complaint 7", "FFmpeg: a warning"}));
    ASSERT_EQ(sink->lines.size(), 3u);
    EXPECT_EQ(sink->lines[0].level, LogLevel::Info);
    // Our own code checks every call and names a failure in its words: FFmpeg's error
    // is a warning beside it, not a second error.
    EXPECT_EQ(sink->lines[1].level, LogLevel::Warning);
    EXPECT_EQ(sink->lines[2].level, LogLevel::Warning);
}

}  // namespace
}  // namespace engine
