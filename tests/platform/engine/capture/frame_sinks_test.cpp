// Frame sinks: numbered PNG files of the drawn frames, and an MP4 of a run whose
// video and sound streams, read back through FFmpeg, have the run's length.
#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <filesystem>

#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/capture/mp4_file_sink.h"
#include "platform/engine/capture/png_frame_sink.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs a small rendered world with a capture sink attached, then checks the files it leaves
// against what was drawn and mixed. Each test builds its sink on a path under dir and adds it
// before the first Step, so no frame is missed. The MP4 test registers one sink with both renderer
// and mixer, and closes it before reading the file back. Process id and test name keep the
// directories of tests running side by side apart.
class FrameSinksTest : public testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        dir = fs::temp_directory_path() /
              ("frames-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers but does not create the directory: the MP4 test makes it itself, and
        // the failure test relies on its absence.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FrameSinksTest, PngSinkWritesEveryNthFrameAsTheScreenShowsIt) {
    auto sink = std::make_shared<PngFrameSink>((dir / "png").string(), 2);
    renderer->AddFrameSink(sink);
    MakeQuad("red", QuadMesh(-1, -1, 0, 1), Unlit(Color(1, 0, 0, 1)));
    Step(5);
    // Frames count from 1, so five steps at an interval of 2 write frames 2 and 4.
    EXPECT_EQ(sink->FilesWritten(), 2);
    EXPECT_FALSE(fs::exists(sink->PathOf(1)));
    ASSERT_TRUE(fs::exists(sink->PathOf(2)));
    ASSERT_TRUE(fs::exists(sink->PathOf(4)));
    RgbaImage img;
    ASSERT_TRUE(ReadPng(sink->PathOf(4), img));
    // The scene stands still, so frame 4's file can be compared with the screen after frame 5.
    EXPECT_EQ(img.pixels, screen().Image().pixels);
    EXPECT_EQ(img.pixels[0], 255);  // top left: the red quad
}

TEST_F(FrameSinksTest, Mp4HasAVideoAndASoundStreamOfTheRunsLengthInStepToOneFrame) {
    const fs::path path = dir / "run.mp4";
    fs::create_directories(dir);
    auto mp4 = std::make_shared<Mp4FileSink>(path.string(), 30);
    renderer->AddFrameSink(mp4);
    world->GetSystem<AudioMixer>().AddSink(mp4);
    auto clip = AudioClip::Create("tone", 48000, 1, 48000);
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
    clip->SetData(tone, 0);
    Make("speaker")->AddComponentWith<AudioSource>([&](AudioSource& s) {
        s.clip = clip;
        // The clip lasts 1 s and the run 45 / 30 = 1.5 s, so without looping the last half second
        // would be silent.
        s.loop = true;
    });
    GameObject* quad = MakeQuad("quad", QuadMesh(-1, -1, 0, 1), Unlit(Color(0, 1, 0, 1)));
    frameTime = 1.0f / 30.0f;
    for (int i = 0; i < 45; ++i) {
        quad->GetTransform().SetPosition({0.02f * static_cast<float>(i), 0, 0});
        Step();
    }
    mp4->Close();
    EXPECT_FALSE(mp4->Failed());
    EXPECT_EQ(mp4->VideoFrames(), 45);
    // 1.0f / 30.0f is slightly over a thirtieth, so a sample count rounded up can come to 72001.
    EXPECT_NEAR(static_cast<double>(mp4->AudioSamples()), 72000, 1);  // 1.5 s of sound, to the sample

    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    ASSERT_EQ(format->nb_streams, 2u);
    double lengths[2] = {0, 0};
    int kinds = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        // A stream's duration counts ticks of its own time_base.
        const double seconds = static_cast<double>(s->duration) * av_q2d(s->time_base);
        if (s->codecpar->codec_id == AV_CODEC_ID_H264) {
            lengths[0] = seconds;
            EXPECT_EQ(s->codecpar->width, 64);
            EXPECT_EQ(s->nb_frames, 45);
            kinds |= 1;
        } else if (s->codecpar->codec_id == AV_CODEC_ID_AAC) {
            lengths[1] = seconds;
            EXPECT_EQ(s->codecpar->sample_rate, 48000);
            EXPECT_EQ(s->codecpar->ch_layout.nb_channels, 2);
            kinds |= 2;
        }
    }
    avformat_close_input(&format);
    // One bit per codec: with exactly two streams, two of the same kind would give 1 or 2, not 3.
    EXPECT_EQ(kinds, 3) << "one H.264 and one AAC stream";
    EXPECT_NEAR(lengths[0], 1.5, 1.0 / 30);
    // AAC packs 1024 samples a packet, about 21 ms, so padding at the end still fits within one 33
    // ms frame.
    EXPECT_NEAR(lengths[1], lengths[0], 1.0 / 30) << "sound and picture in step";
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(FrameSinksTest, Mp4ThatCannotBeWrittenIsOneErrorLine) {
    auto mp4 = std::make_shared<Mp4FileSink>((dir / "missing" / "folder" / "x.mp4").string(), 30);
    renderer->AddFrameSink(mp4);
    // Several frames after the failure show that the error is logged once, not per frame.
    Step(3);
    EXPECT_TRUE(mp4->Failed());
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u) << ::testing::PrintToString(LogTexts());
}

}  // namespace
}  // namespace engine
