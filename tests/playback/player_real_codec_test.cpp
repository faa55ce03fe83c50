// The player over the real codec library and a synthetic sequence from the zyd tool.
#include <gtest/gtest.h>

#include <thread>

#include "playback/testing/player_fixture.h"

namespace ardeno::playback {
namespace {

class PlayerRealCodecTest : public testing::PlayerFixture {
protected:
    std::string path;
    void SetUp() override {
        UseReal();
        path = Synth("perf.zyd", "--frames 12 --fps 30 --vertices 200 --texture-size 64 --encoding dxt1");
    }
    // Frames with real time passing, as the codec delivers on the wall clock.
    void StepRealTime(int frames) {
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
            Step();
        }
    }
};

TEST_F(PlayerRealCodecTest, PlaysToTheEndAndFinishes) {
    PluginZyd* p = MakePlayer([&](PluginZyd& z) {
        z._sequenceName = path;
        z._loop = false;
    });
    ASSERT_TRUE(p->IsInitialized());
    EXPECT_EQ(p->SequenceNbOfFrames(), 12);
    EXPECT_EQ(p->Framerate(), 30.0f);
    EXPECT_EQ(p->TextureEncoding(), engine::TextureFormat::DXT1);
    EXPECT_EQ(p->_newTextureData.size(), 64u * 64u / 2u);
    Step();  // auto-play starts before the first frame
    EXPECT_TRUE(p->IsPlaying());
    // 12 frames at 30 fps: well within 3 s even on a loaded machine.
    for (int i = 0; i < 90 && p->IsPlaying(); ++i) StepRealTime(1);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(lastFrames, 1);
    EXPECT_EQ(MachineState(), "Finished");
    EXPECT_EQ(p->CurrentFrame(), 11);
    EXPECT_GE(newModels, 2);
    EXPECT_EQ(p->NbVertices(), 200);
    EXPECT_EQ(ShownMesh()->VertexCount(), static_cast<std::size_t>(p->NbVertices())) << "exactly the model";
}

// On game time (a headless run) the frames are stepped with no wall time passing: the
// player hands the codec each frame's time and shows every frame of the sequence once, in
// order, one frame after its time, and finishes on the frame of the last one, every run.
TEST_F(PlayerRealCodecTest, OnGameTimeEveryFrameIsShownAtItsTimeAndTheEndComesOnTheSameFrame) {
    world->SetClocksFollowGameTime(true);
    std::vector<std::vector<int>> runs;
    for (int run = 0; run < 2; ++run) {
        PluginZyd* p = MakePlayer([&](PluginZyd& z) {
            z._sequenceName = path;
            z._loop = false;
        });
        ASSERT_TRUE(p->FollowsGameTime());
        std::vector<int> shown;  // the frame on screen after each world frame
        for (int i = 0; i < 40 && (p->IsPlaying() || i == 0); ++i) {
            Step();
            shown.push_back(p->CurrentFrame());
        }
        EXPECT_EQ(MachineState(), "Finished");
        EXPECT_EQ(shown.back(), 11);
        for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i] - shown[i - 1], 1) << "no frame skipped at " << i;
        runs.push_back(shown);
        world->DestroyImmediate(playerObject);
        Step();
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(lastFrames, 2);
}

TEST_F(PlayerRealCodecTest, PausedSeekShowsTheSoughtFrameAtTheNextFrame) {
    PluginZyd* p = MakePlayer([&](PluginZyd& z) {
        z._sequenceName = path;
        z._autoPlay = false;
    });
    p->GotoFrame(7);
    Step();
    EXPECT_EQ(p->CurrentFrame(), 7);
    EXPECT_EQ(newModels, 1);
    p->GotoFrame(2);
    Step();
    EXPECT_EQ(p->CurrentFrame(), 2);
}

TEST_F(PlayerRealCodecTest, MissingFileRaisesModelNotFoundWithTheCodecsMessage) {
    MakePlayer([&](PluginZyd& z) { z._sequenceName = (dir / "absent.zyd").string(); });
    EXPECT_EQ(notFound, 1);
    const auto errors = LogTexts(engine::LogLevel::Error);
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Quorra Error: cannot open file at location " + (dir / "absent.zyd").string());
    EXPECT_NE(errors[1], " ") << "the codec says why";
}

}  // namespace
}  // namespace ardeno::playback

#include "codec/tools/synth_performer.h"

namespace ardeno::playback {
namespace {

// What the codec writes in each block format, the engine's decoders read back: the
// frame number drawn into the synthetic texture survives the whole road.
class TextureRoadTest : public testing::PlayerFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(TextureRoadTest, EngineDecodesTheCodecsTexturesOfEveryEncoding) {
    UseReal();
    const std::string path =
        Synth(std::string("road-") + GetParam() + ".zyd",
              std::string("--frames 6 --fps 30 --vertices 100 --texture-size 128 --encoding ") + GetParam());
    PluginZyd* p = MakePlayer([&](PluginZyd& z) {
        z._sequenceName = path;
        z._autoPlay = false;
    });
    ASSERT_TRUE(p->IsInitialized());
    for (int frame : {4, 1}) {
        p->GotoFrame(frame);
        Step();
        ASSERT_EQ(p->CurrentFrame(), frame);
        auto texture = std::dynamic_pointer_cast<engine::Texture2D>(sharedMaterial->GetTexture("_BaseMap"));
        ASSERT_TRUE(texture);
        const std::vector<engine::Color32>& pixels = texture->GetPixels32();
        ASSERT_EQ(pixels.size(), 128u * 128u);
        EXPECT_EQ(zyd::ReadFrameCode(reinterpret_cast<const uint8_t*>(pixels.data()), 128), frame) << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, TextureRoadTest, ::testing::Values("etc1", "dxt1", "astc8x8", "pvrtc2", "pvrtc4"));

// A stream's texture video delivered as its planes: the player takes encoding 12 as the
// planar format, its buffer holds exactly the planes, and the texture shows each sought
// key frame's picture (a seek to a frame between keys is the decode threads' work).
TEST_F(PlayerRealCodecTest, AStreamsVideoPlanesAreShownAsThePlanarFormat) {
    const std::string planar = Synth("planar.zyd", "--frames 6 --fps 30 --vertices 100 --texture-size 128 "
                                                   "--encoding yuv420 --profile stream --key-interval 3");
    PluginZyd* p = MakePlayer([&](PluginZyd& z) {
        z._sequenceName = planar;
        z._autoPlay = false;
    });
    ASSERT_TRUE(p->IsInitialized());
    EXPECT_EQ(p->TextureEncoding(), engine::TextureFormat::YUV420);
    EXPECT_EQ(p->_newTextureData.size(), 128u * 128u * 3u / 2u);
    for (int frame : {3, 0}) {
        p->GotoFrame(frame);
        Step();
        ASSERT_EQ(p->CurrentFrame(), frame);
        auto texture = std::dynamic_pointer_cast<engine::Texture2D>(sharedMaterial->GetTexture("_BaseMap"));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->Format(), engine::TextureFormat::YUV420);
        const std::vector<engine::Color32>& pixels = texture->GetPixels32();
        ASSERT_EQ(pixels.size(), 128u * 128u);
        EXPECT_EQ(zyd::ReadFrameCode(reinterpret_cast<const uint8_t*>(pixels.data()), 128), frame);
    }
}

}  // namespace
}  // namespace ardeno::playback
