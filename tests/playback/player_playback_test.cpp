// Playing, pausing, seeking and the display step, over the scripted codec.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ui/gui.h"
#include "playback/testing/player_fixture.h"

namespace ardeno::playback {
namespace {

class PlayerPlaybackTest : public testing::PlayerFixture {
protected:
    testing::FakeCodec* fake = nullptr;
    PluginZyd* p = nullptr;
    void SetUp() override { fake = &UseFake(); }
    void Build(bool loop = true, std::vector<std::string> shaderProperties = {"_BaseMap"}) {
        p = MakePlayer(
            [&](PluginZyd& z) {
                z._sequenceName = "a.zyd";
                z._autoPlay = false;
                z._loop = loop;
            },
            shaderProperties);
        Step();  // the state machine enters its start state
        fake->clearCalls();
    }
    float ShownFill() const { return ShownMesh() ? ShownMesh()->Vertices().at(0).x : -1.0f; }
};

TEST_F(PlayerPlaybackTest, PlayPauseAndStopDriveTheCodecOnce) {
    Build();
    p->Play(true);
    p->Play(true);
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_TRUE(p->_isSequenceTriggerON);
    p->Play(false);
    p->Play(false);
    EXPECT_FALSE(p->IsPlaying());
    p->Stop();  // nothing playing: only the flag
    p->Play(true);
    p->Stop();
    EXPECT_EQ(fake->Calls(), "Play(7,1)\nPlay(7,0)\nPlay(7,1)\nStop(7)\n");
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_FALSE(p->_isSequenceTriggerON);
}

TEST_F(PlayerPlaybackTest, ModelFetchedInOneFrameIsShownInTheNextThroughAlternatingBuffers) {
    Build();
    fake->Queue(0, 8, 4, 1.0f);
    fake->Queue(1, 8, 4, 2.0f);
    p->Play(true);  // the first poll runs inside Play
    EXPECT_TRUE(p->_newMeshAvailable);
    EXPECT_EQ(newModels, 0);
    Step();  // shows model 0, then polls model 1
    EXPECT_EQ(newModels, 1);
    EXPECT_EQ(ShownMesh(), p->_meshes[0].get());
    EXPECT_EQ(ShownFill(), 1.0f);
    EXPECT_EQ(sharedMaterial->GetTexture("_BaseMap"), p->_textures[0]);
    Step();
    EXPECT_EQ(newModels, 2);
    EXPECT_EQ(ShownMesh(), p->_meshes[1].get()) << "the next model goes to the other buffer";
    EXPECT_EQ(ShownFill(), 2.0f);
    EXPECT_EQ(sharedMaterial->GetTexture("_BaseMap"), p->_textures[1]);
    EXPECT_EQ(p->CurrentFrame(), 1);
    EXPECT_EQ(p->NbVertices(), 8);
    EXPECT_EQ(ShownMesh()->Triangles().size(), 12u) << "the model's triangles";
    Step();
    EXPECT_EQ(newModels, 2) << "nothing newer: nothing shown";
    EXPECT_EQ(p->_totalFramesPlayed, 2);
}

TEST_F(PlayerPlaybackTest, TwoPollsBeforeADisplayShowOnlyTheNewerModel) {
    Build();
    fake->Queue(3, 8, 4, 3.0f);
    fake->Queue(4, 8, 0, 4.0f);
    p->Play(true);
    p->Play(false);
    p->Play(true);  // a second poll before any display
    Step();
    EXPECT_EQ(newModels, 1);
    EXPECT_EQ(ShownFill(), 4.0f);
    EXPECT_TRUE(ShownMesh()->Triangles().empty()) << "a model without triangles shows none";
}

TEST_F(PlayerPlaybackTest, EndOfRangeWhenLoopingAndWhenNot) {
    Build(true);
    for (int f : {98, 99, 0}) fake->Queue(f);
    p->Play(true);
    Step(3);
    EXPECT_EQ(newModels, 3);
    EXPECT_EQ(lastFrames, 2) << "the last active frame, then the wrap";
    EXPECT_TRUE(p->IsPlaying());
    world->DestroyImmediate(playerObject);

    newModels = lastFrames = 0;
    Build(false);
    for (int f : {98, 99, 0}) fake->Queue(f);
    p->Play(true);
    Step(3);
    EXPECT_EQ(lastFrames, 1);
    EXPECT_EQ(MachineState(), "Finished");
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(p->CurrentFrame(), 99) << "the last frame stays on screen";
    EXPECT_NE(fake->Calls().find("Stop(7)"), std::string::npos);
}

TEST_F(PlayerPlaybackTest, BackwardSeekWhilePlayingEndsTheRange) {
    Build(false);
    fake->Queue(50);
    p->Play(true);
    Step();
    fake->Queue(10);
    p->GotoFrame(10);
    EXPECT_EQ(p->prevFrame, 50);
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_NE(fake->Calls().find("Play(7,0)\nGotoFrame(7,10)\nPlay(7,1)\n"), std::string::npos);
    Step();
    EXPECT_EQ(p->CurrentFrame(), 10);
    EXPECT_EQ(lastFrames, 1);
    EXPECT_EQ(MachineState(), "Finished");
    EXPECT_FALSE(p->IsPlaying());
}

TEST_F(PlayerPlaybackTest, PausedSeekIsShownAtTheNextFrameWithoutEndTest) {
    Build(false);
    fake->Queue(60);
    p->GotoFrame(60);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(fake->Calls(), "GotoFrame(7,60)\n") << "a paused player stays paused";
    Step();
    EXPECT_EQ(p->CurrentFrame(), 60);
    EXPECT_EQ(newModels, 1);
    fake->Queue(5);
    p->GotoFrame(5);
    Step();
    EXPECT_EQ(p->CurrentFrame(), 5);
    EXPECT_EQ(lastFrames, 0);
    EXPECT_EQ(MachineState(), "Idle");
}

TEST_F(PlayerPlaybackTest, TextureGoesToTheFirstKnownPropertyOrToTheOwnInstance) {
    struct Case {
        std::vector<std::string> properties;
        std::string expected;  // empty: the renderer's own instance
    } cases[] = {
        {{"_UnlitColorMap", "_BaseColorMap", "_BaseMap"}, "_BaseMap"},
        {{"_UnlitColorMap", "_BaseColorMap"}, "_BaseColorMap"},
        {{"_UnlitColorMap"}, "_UnlitColorMap"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Build(true, c.properties);
        fake->Queue(1);
        p->Play(true);
        Step();
        auto* renderer = playerObject->GetComponent<engine::MeshRenderer>();
        if (c.expected.empty()) {
            EXPECT_EQ(renderer->GetMaterial()->MainTexture(), p->_textures[0]);
            EXPECT_EQ(sharedMaterial->MainTexture(), nullptr) << "other users of the material are not affected";
        } else {
            EXPECT_EQ(sharedMaterial->GetTexture(c.expected), p->_textures[0]);
        }
        world->DestroyImmediate(playerObject);
    }
}

TEST_F(PlayerPlaybackTest, StatisticsPanelTextsAndPositions) {
    fake->config->nbFrames = 300;
    fake->config->textureSize = 1024;
    Build();
    p->_debugInfo = true;
    fake->Queue(45, 8, 4);
    p->GotoFrame(45);
    // Laid out at 540 x 1170 and grown with the screen (twice at 1080 x 2340), never
    // shrunk (landscape 1170 x 540 keeps the 540 x 1170 sizes).
    struct Screen {
        int width, height;
        float k;
    };
    for (const Screen screen : {Screen{540, 1170, 1}, Screen{1080, 2340, 2}, Screen{1170, 540, 1}}) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        world->GetSettings().screenWidth = screen.width;
        world->GetSettings().screenHeight = screen.height;
        const float k = screen.k, w = static_cast<float>(screen.width);
        Step();
        const auto& items = world->GetSystem<engine::Gui>().DrawList();
        ASSERT_EQ(items.size(), 17u);
        EXPECT_EQ(items[0].element, engine::GuiElement::Button);
        EXPECT_EQ(items[0].rect, (engine::Rect{w - 210 * k, 10 * k, 200 * k, 330 * k}));
        EXPECT_EQ(items[0].text, "");
        const std::pair<float, std::string> lines[] = {
            {20, "Sequence "},           {35, "Length: 10.00 sec"},       {50, "Nb Frames: 300 frames"},
            {65, "Frame rate: 30.00 fps"}, {80, "Max vertices: 8"},        {95, "Max triangles: 4"},
            {110, "Texture format: ETC_RGB4"}, {125, "Texture size: 1024x1024px"}, {150, "Current Mesh"},
            {165, "Nb vertices: 8"},      {180, "Nb triangles: 4"},        {205, "Playback"},
            {220, "Time: 01.50 sec"},     {235, "Decoding rate: paused"},  {250, "Decoding delay: 00.00 sec"},
            {265, "Updating rate: paused"},
        };
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            SCOPED_TRACE(lines[i].second);
            const auto& item = items[i + 1];
            EXPECT_EQ(item.element, engine::GuiElement::Label);
            EXPECT_EQ(item.rect, (engine::Rect{w - 200 * k, lines[i].first * k, 190 * k, 20 * k}));
            EXPECT_EQ(item.text, lines[i].second);
            EXPECT_EQ(item.style.fontSize, static_cast<int>(14 * k));
            const bool header = lines[i].first == 20 || lines[i].first == 150 || lines[i].first == 205;
            EXPECT_EQ(item.style.bold, header);
        }
    }
    p->_debugInfo = false;
    Step();
    EXPECT_TRUE(world->GetSystem<engine::Gui>().DrawList().empty());
}

TEST_F(PlayerPlaybackTest, PreviewShowsTheFrameWithOneBufferOrKeepsTwo) {
    p = MakePlayer([](PluginZyd& z) { z._autoPlay = false; z._previewFrame = 12; z._debugInfo = true; });
    EXPECT_FALSE(p->IsInitialized()) << "no name: it does not open by itself";
    p->SetSequenceName("a.zyd");
    fake->Queue(12, 8, 4, 5.0f);
    p->Preview();
    EXPECT_EQ(p->_meshes.size(), 1u);
    EXPECT_EQ(p->_textures.size(), 1u);
    EXPECT_EQ(p->_nbGeometryBuffers, 2) << "the settings are restored";
    EXPECT_TRUE(p->_debugInfo);
    EXPECT_EQ(p->CurrentFrame(), 12);
    EXPECT_EQ(ShownFill(), 5.0f) << "shown at once, without a frame";
    EXPECT_FALSE(p->IsPlaying());
    auto* renderer = playerObject->GetComponent<engine::MeshRenderer>();
    EXPECT_NE(renderer->SharedMaterial(), sharedMaterial) << "the renderer gets a material of its own";
    world->DestroyImmediate(playerObject);

    Build();
    p->Preview();
    EXPECT_EQ(p->_meshes.size(), 2u) << "an initialised player keeps its buffers";
}

TEST_F(PlayerPlaybackTest, PreviewTextureIsConvertedAtMostOncePerSecondAndNeverFromDxt1OrRgba) {
    Build();
    auto t0 = engine::World::WallClock::time_point(std::chrono::seconds(1000));
    auto now = t0;
    world->SetClock([&now] { return now; });
    p->last_preview_time = t0;
    auto etc = std::make_shared<engine::Texture2D>(4, 4, engine::TextureFormat::ETC_RGB4);
    std::vector<std::uint8_t> block(8, 0);
    block[3] = 0x02;  // differential mode, black
    etc->LoadRawTextureData(block.data(), block.size());
    auto* renderer = playerObject->GetComponent<engine::MeshRenderer>();
    sharedMaterial->SetMainTexture(etc);
    now = t0 + std::chrono::milliseconds(999);
    p->ConvertPreviewTexture();
    EXPECT_EQ(sharedMaterial->MainTexture(), etc) << "within a second of construction";
    now = t0 + std::chrono::milliseconds(1000);
    p->ConvertPreviewTexture();
    auto converted = std::dynamic_pointer_cast<engine::Texture2D>(sharedMaterial->MainTexture());
    ASSERT_NE(converted, etc);
    EXPECT_EQ(converted->Format(), engine::TextureFormat::RGBA32);
    EXPECT_EQ(converted->GetPixels32(), etc->GetPixels32());
    EXPECT_EQ(converted->wrapMode, engine::TextureWrapMode::Clamp);

    now = t0 + std::chrono::milliseconds(5000);
    p->ConvertPreviewTexture();
    EXPECT_EQ(sharedMaterial->MainTexture(), converted) << "RGBA32 is left alone";
    auto dxt = std::make_shared<engine::Texture2D>(4, 4, engine::TextureFormat::DXT1);
    sharedMaterial->SetMainTexture(dxt);
    now = t0 + std::chrono::milliseconds(10000);
    p->ConvertPreviewTexture();
    EXPECT_EQ(sharedMaterial->MainTexture(), dxt) << "DXT1 is left alone";
    (void)renderer;
}

TEST_F(PlayerPlaybackTest, TheShownMeshHoldsExactlyTheModelWhenItsCountsChangeEveryFrame) {
    Build();
    // The buffers hold 8 vertices and 4 triangles; each model uses another share.
    const int counts[][2] = {{8, 4}, {5, 2}, {8, 4}, {3, 1}, {6, 0}, {8, 3}};
    int frame = 0;
    for (const auto& c : counts) {
        fake->Queue(frame, c[0], c[1], 1.0f + static_cast<float>(frame));
        ++frame;
    }
    p->Play(true);
    for (const auto& c : counts) {
        Step();
        ASSERT_NE(ShownMesh(), nullptr);
        EXPECT_EQ(ShownMesh()->Vertices().size(), static_cast<std::size_t>(c[0])) << "model " << p->CurrentFrame();
        EXPECT_EQ(ShownMesh()->Triangles().size(), static_cast<std::size_t>(3 * c[1])) << "model " << p->CurrentFrame();
        EXPECT_EQ(ShownMesh()->Normals().size(), static_cast<std::size_t>(c[0]));
    }
    EXPECT_EQ(newModels, 6);
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(PlayerPlaybackTest, ACallbackThatClosesThePlayerEndsTheDisplayStepSafely) {
    Build();
    p->OnNewModel.Subscribe([this] { p->Close(); });
    fake->Queue(0, 8, 4, 1.0f);
    p->Play(true);
    Step();
    EXPECT_EQ(newModels, 1);
    EXPECT_FALSE(p->IsInitialized());
    EXPECT_TRUE(p->_meshes.empty());
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(PlayerPlaybackTest, APlayerShownAgainAfterItsObjectWasHiddenPlaysOn) {
    Build();
    fake->Queue(0, 8, 4, 1.0f);
    p->Play(true);
    Step();
    EXPECT_EQ(newModels, 1);
    playerObject->SetActive(false);  // the card is lost
    Step(2);
    playerObject->SetActive(true);  // and found again
    EXPECT_TRUE(p->IsPlaying());
    fake->Queue(1, 8, 4, 2.0f);
    Step(2);
    EXPECT_EQ(newModels, 2) << "the poll runs again";
    EXPECT_EQ(ShownFill(), 2.0f);
    p->Play(false);
    p->Play(true);
    fake->Queue(2, 8, 4, 3.0f);
    Step(2);
    EXPECT_EQ(newModels, 3);
}

TEST_F(PlayerPlaybackTest, TheWorldKeepsToTheWallClockWhileAPlayerOnAnActiveObjectPlays) {
    Build();
    EXPECT_FALSE(world->NeedsWallClock()) << "a player that does not play";
    p->Play(true);
    EXPECT_TRUE(world->NeedsWallClock());
    playerObject->SetActive(false);  // the card is lost: the player still plays, unseen
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_FALSE(world->NeedsWallClock());
    playerObject->SetActive(true);
    EXPECT_TRUE(world->NeedsWallClock());
    p->Play(false);
    EXPECT_FALSE(world->NeedsWallClock());
    p->Play(true);
    world->Destroy(playerObject);
    Step();
    EXPECT_FALSE(world->NeedsWallClock()) << "a destroyed player leaves";
}

// On game time the codec delivers by the frames' times: a playing player asks no wait,
// and each poll hands the codec the frame's game time before it asks for a model.
TEST_F(PlayerPlaybackTest, OnGameTimeAPlayerHandsTheCodecEachFramesTimeAndNeedsNoWallClock) {
    world->SetClocksFollowGameTime(true);
    Build();
    fake->clearCalls();
    p->Play(true);
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_FALSE(world->NeedsWallClock());
    const std::string calls = fake->Calls();
    const auto clock = calls.find("SetClockTime(");
    ASSERT_NE(clock, std::string::npos) << calls;
    EXPECT_LT(clock, calls.find("Play(")) << "playing starts at the frame's time: " << calls;
    Step(3);
    const std::string later = fake->Calls();
    const std::string t = "SetClockTime(" + std::to_string(p->_dataSource->QuorraUUID) + "," +
                          std::to_string(double(world->GetTime().time)) + ")";
    EXPECT_NE(later.find(t), std::string::npos) << "the last frame's time, " << t << ", in: " << later;
}

TEST_F(PlayerPlaybackTest, PreviewTimeStartsAtTheWorldClockOfTheCreation) {
    const auto t0 = engine::World::WallClock::time_point(std::chrono::seconds(5000));
    world->SetClock([t0] { return t0; });
    Build();
    EXPECT_EQ(p->last_preview_time, t0);
}

}  // namespace
}  // namespace ardeno::playback
