// The fairy recording: the frame count - 2 and its log line, Q starting playback,
// and the stop on the first frame whose current frame equals it.
#include <gtest/gtest.h>

#include "game/fairy_set_player.h"
#include "game/register_types.h"
#include "playback/testing/player_fixture.h"

namespace ardeno::game {
namespace {

using engine::LogLevel;

class FairyPlayerTest : public playback::testing::PlayerFixture {
protected:
    playback::testing::FakeCodec* fake = nullptr;
    playback::PluginZyd* player = nullptr;
    FairySetPlayer* fairy = nullptr;

    void SetUp() override {
        game::RegisterTypes(*world);
        fake = &UseFake();
        fake->config->nbFrames = 300;
        player = MakePlayer([](playback::PluginZyd& z) {
            z._sequenceName = "fairy.zyd";
            z._mainDataPath = "/data/fairy";
            z._autoPlay = false;
            z._loop = false;
        });
        fairy = Make("Fairy")->AddComponentWith<FairySetPlayer>(
            [&](FairySetPlayer& f) { f._quorra = engine::Ref<playback::PluginZyd>(player); });
        Step();
        fake->clearCalls();
    }
    void PressQ() {
        world->GetInput().PressKey(engine::KeyCode::Q);
        Step();
        world->GetInput().ReleaseKey(engine::KeyCode::Q);
        Step();
    }
    bool Stopped() const { return fake->Calls().find("Stop(7)") != std::string::npos; }
};

TEST_F(FairyPlayerTest, TotalLengthIsTheCountMinusTwoAndIsLoggedOnce) {
    EXPECT_EQ(fairy->TotalLength(), 298);
    EXPECT_EQ(LogTexts(LogLevel::Debug), (std::vector<std::string>{"file: /data/fairy [298]"}));
    EXPECT_FALSE(fairy->IsPlaying());
}

TEST_F(FairyPlayerTest, QStartsThePlayerAndTheStopComesOnTheFrameItShowsCountMinusTwo) {
    PressQ();
    EXPECT_TRUE(fairy->IsPlaying());
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(fake->Calls(), "Play(7,1)\n") << "already open: Initialize(false) changes nothing";
    for (int f = 295; f <= 299; ++f) fake->Queue(f);
    std::vector<int> currentAtStop;
    for (int i = 0; i < 6 && !Stopped(); ++i) {
        Step();
        if (Stopped()) currentAtStop.push_back(player->CurrentFrame());
    }
    EXPECT_EQ(currentAtStop, (std::vector<int>{298})) << "one frame before the last (299)";
    EXPECT_FALSE(fairy->IsPlaying());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(lastFrames, 0) << "stopped before the player's own end handling";
}

TEST_F(FairyPlayerTest, ASkippedFrameDoesNotStopIt) {
    fairy->Play();
    fake->Queue(297);
    fake->Queue(299);
    Step(4);
    EXPECT_EQ(player->CurrentFrame(), 299);
    EXPECT_TRUE(fairy->IsPlaying()) << "the fairy never saw 298";
    EXPECT_EQ(lastFrames, 1) << "the player's own end handling stopped it at its last frame";
}

TEST_F(FairyPlayerTest, PlayWhilePlayingStartsNothingNewAndPlayAfterCloseOpensAgain) {
    fairy->Play();
    fairy->Play();
    PressQ();
    EXPECT_EQ(fake->Calls(), "Play(7,1)\n");
    EXPECT_TRUE(fairy->IsPlaying());

    player->Stop();
    player->Close();
    fake->clearCalls();
    PressQ();
    EXPECT_NE(fake->Calls().find("CreateSequence(0,"), std::string::npos) << fake->Calls();
    EXPECT_NE(fake->Calls().find("Play(7,1)"), std::string::npos);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(FairyPlayerTest, OtherKeysDoNothing) {
    world->GetInput().PressKey(engine::KeyCode::W);
    Step();
    EXPECT_FALSE(fairy->IsPlaying());
    EXPECT_EQ(fake->Calls(), "");
}

TEST_F(FairyPlayerTest, WithoutAPlayerEachStepIsOneErrorLine) {
    log->Clear();
    auto* lone = Make("Lone")->AddComponent<FairySetPlayer>();
    Step();
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    lone->Play();
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 2u);
    EXPECT_FALSE(lone->IsPlaying());
}

}  // namespace
}  // namespace ardeno::game
