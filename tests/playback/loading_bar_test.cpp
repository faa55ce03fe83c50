// The buffer loading bar: its unit, the pieces' layout with their overruns, and the
// press, over the scripted codec.
#include <gtest/gtest.h>

#include <utility>

#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/register_types.h"
#include "platform/engine/ui/button.h"
#include "playback/loading_bar_zyd.h"
#include "playback/register_types.h"
#include "playback/testing/player_fixture.h"

namespace ardeno::playback {
namespace {

using engine::RectTransform;

class LoadingBarTest : public testing::PlayerFixture {
protected:
    testing::FakeCodec* fake = nullptr;
    PluginZyd* player = nullptr;
    LoadingBarZyd* bar = nullptr;
    engine::GameObject* barObject = nullptr;
    RectTransform* marker = nullptr;
    RectTransform* mesh = nullptr;
    RectTransform* chunk = nullptr;

    void SetUp() override {
        fake = &UseFake();
        playback::RegisterTypes(*world);
    }
    RectTransform* Rect(engine::GameObject* go, float width) {
        return go->AddComponentWith<RectTransform>([&](RectTransform& r) { r.sizeDelta = {width, 20}; });
    }
    // A bar `width` wide over the player's active range rangeMin..rangeMax.
    void Build(float width = 500, float rangeMin = 0, float rangeMax = 99) {
        player = MakePlayer([&](PluginZyd& z) {
            z._sequenceName = "a.zyd";
            z._autoPlay = false;
            z._activeRangeMin = rangeMin;
            z._activeRangeMax = rangeMax;
        });
        barObject = Make("Bar");
        Rect(barObject, width);
        marker = Rect(Make("Marker", barObject), 1);
        mesh = Rect(Make("MeshPiece", barObject), 1);
        chunk = Rect(Make("ChunkPiece", barObject), 1);
        bar = barObject->AddComponentWith<LoadingBarZyd>([&](LoadingBarZyd& b) {
            b._pluginZyd = player;
            b._currentFrame = marker;
            b._meshBuffer = mesh;
            b._chunkBuffer = chunk;
        });
    }
    // Shows frame `current` with the buffers' fills and runs a frame.
    void Lay(int32_t current, int32_t meshModels, int32_t chunks) {
        player->_lastModelId = current;
        fake->config->meshBufferSize = meshModels;
        fake->config->chunkBufferSize = chunks;
        Step();
    }
    static float X(const RectTransform* r) { return r->GetTransform()->LocalPosition().x; }
    int Children() const { return barObject->GetTransform().ChildCount(); }
};

TEST_F(LoadingBarTest, PiecesFollowTheCurrentFrameAndTheBuffers) {
    Build();
    Lay(10, 8, 6);
    EXPECT_FLOAT_EQ(bar->_unit, 5);
    EXPECT_FLOAT_EQ(marker->Width(), 10) << "two frames wide";
    EXPECT_FLOAT_EQ(X(marker), 50);
    EXPECT_FLOAT_EQ(X(mesh), 55);
    EXPECT_FLOAT_EQ(mesh->Width(), 40);
    EXPECT_FLOAT_EQ(X(chunk), 95);
    EXPECT_FLOAT_EQ(chunk->Width(), 15) << "half a frame per chunk";
    for (const RectTransform* r : {marker, mesh, chunk}) {
        EXPECT_EQ(r->GetTransform()->LocalPosition().y, 0);
        EXPECT_EQ(r->GetTransform()->LocalPosition().z, 0);
    }
    EXPECT_FALSE(bar->mbDuplicate);
    EXPECT_FALSE(bar->cbDuplicate);
    EXPECT_EQ(Children(), 3);
}

TEST_F(LoadingBarTest, PositionsCountFromTheFirstActiveFrame) {
    Build(400, 20, 59);  // 40 frames: 10 per frame
    Lay(25, 2, 4);
    EXPECT_FLOAT_EQ(bar->_unit, 10);
    EXPECT_FLOAT_EQ(X(marker), 50);
    EXPECT_FLOAT_EQ(X(mesh), 60);
    EXPECT_FLOAT_EQ(X(chunk), 80);
    EXPECT_FLOAT_EQ(chunk->Width(), 20);
}

TEST_F(LoadingBarTest, DefaultRangeTakesTheUnitFromTheWholeSequence) {
    fake->config->nbFrames = 250;
    Build(500, 0, -1);
    ASSERT_EQ(player->ActiveNbOfFrames(), 0);
    Step();
    EXPECT_FLOAT_EQ(bar->_unit, 2);
    EXPECT_FLOAT_EQ(marker->Width(), 4);
}

TEST_F(LoadingBarTest, MeshOverrunIsCutAndItsRemainderDrawnFromTheLeftEnd) {
    Build();
    Lay(88, 10, 0);  // mesh piece from 445 to 495: no overrun yet
    EXPECT_FALSE(bar->mbDuplicate);
    Lay(90, 12, 0);  // from 455, 60 wide: 15 past the end
    EXPECT_FLOAT_EQ(X(mesh), 455);
    EXPECT_FLOAT_EQ(mesh->Width(), 45);
    ASSERT_TRUE(bar->mbDuplicate);
    EXPECT_FLOAT_EQ(bar->mbDuplicate->Width(), 15);
    EXPECT_EQ(bar->mbDuplicate->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(bar->mbDuplicate->GetTransform()->Parent(), &barObject->GetTransform());
    EXPECT_FALSE(bar->cbDuplicate) << "no chunk waits";
    EXPECT_FLOAT_EQ(X(chunk), 500);
    EXPECT_FLOAT_EQ(chunk->Width(), 0);
}

TEST_F(LoadingBarTest, BothOverrunsShareTheLeftEndAndTheirCopiesAreMadeOnceAndDestroyed) {
    Build();
    Lay(90, 12, 6);
    // The chunk piece starts at the right end, keeps no width and is drawn whole by
    // its copy at x 0, over the start of the mesh piece's copy.
    EXPECT_FLOAT_EQ(X(chunk), 500);
    EXPECT_FLOAT_EQ(chunk->Width(), 0);
    ASSERT_TRUE(bar->mbDuplicate);
    ASSERT_TRUE(bar->cbDuplicate);
    EXPECT_FLOAT_EQ(bar->cbDuplicate->Width(), 15);
    EXPECT_EQ(bar->cbDuplicate->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(X(bar->cbDuplicate.Get()), X(bar->mbDuplicate.Get()));
    EXPECT_EQ(Children(), 5);
    const auto& order = barObject->GetTransform().Children();
    EXPECT_EQ(order.back(), bar->cbDuplicate->GetTransform()) << "the chunk copy lies on top of the mesh copy";

    const engine::Ref<RectTransform> meshCopy = bar->mbDuplicate;
    const engine::Ref<RectTransform> chunkCopy = bar->cbDuplicate;
    Lay(92, 12, 8);  // the overruns grow: the same copies, resized
    EXPECT_EQ(bar->mbDuplicate, meshCopy);
    EXPECT_EQ(bar->cbDuplicate, chunkCopy);
    EXPECT_FLOAT_EQ(bar->mbDuplicate->Width(), 25);
    EXPECT_FLOAT_EQ(bar->cbDuplicate->Width(), 20);
    EXPECT_EQ(Children(), 5);

    Lay(10, 8, 6);  // back inside: both copies go at the end of this frame
    EXPECT_FALSE(bar->mbDuplicate);
    EXPECT_FALSE(bar->cbDuplicate);
    EXPECT_EQ(Children(), 3);
    EXPECT_FALSE(meshCopy) << "the copies themselves are gone";
    EXPECT_FALSE(chunkCopy);

    Lay(90, 12, 6);  // a later overrun makes new copies
    EXPECT_TRUE(bar->mbDuplicate);
    EXPECT_TRUE(bar->cbDuplicate);
    EXPECT_EQ(Children(), 5);
}

TEST_F(LoadingBarTest, ChunkOverrunAloneIsCutByItsOwnCopy) {
    Build();
    Lay(80, 8, 30);  // mesh 405..445; chunks 445, 75 wide: 20 past the end
    EXPECT_FALSE(bar->mbDuplicate);
    EXPECT_FLOAT_EQ(X(chunk), 445);
    EXPECT_FLOAT_EQ(chunk->Width(), 55);
    ASSERT_TRUE(bar->cbDuplicate);
    EXPECT_FLOAT_EQ(bar->cbDuplicate->Width(), 20);
    EXPECT_FLOAT_EQ(X(bar->cbDuplicate.Get()), 0);
}

// On game time the pieces show the buffers as decoding that keeps up holds them,
// whatever the codec holds now (which follows the machine's speed): unit 5 over
// frames 0..99, caps of 8 models and 20 chunks.
struct GameTimeFillCase {
    const char* what;
    bool loop;
    int32_t current;
    float meshWidth, chunkWidth;
};
void PrintTo(const GameTimeFillCase& c, std::ostream* os) { *os << c.what; }

class LoadingBarOnGameTime : public LoadingBarTest, public ::testing::WithParamInterface<GameTimeFillCase> {};

TEST_P(LoadingBarOnGameTime, PiecesShowTheCapsOrTheRangesEndNotTheCodecsFill) {
    const GameTimeFillCase& c = GetParam();
    world->SetClocksFollowGameTime(true);
    Build();
    player->_loop = c.loop;
    player->_meshBufferMaxSize = 8;
    player->_chunkBufferMaxSize = 20;
    for (const auto& [models, chunks] : {std::pair{3, 1}, std::pair{0, 0}, std::pair{9, 40}}) {
        Lay(c.current, models, chunks);
        EXPECT_FLOAT_EQ(X(mesh), 5.0f * static_cast<float>(c.current + 1));
        const float meshShown = mesh->Width() + (bar->mbDuplicate ? bar->mbDuplicate->Width() : 0);
        const float chunkShown = chunk->Width() + (bar->cbDuplicate ? bar->cbDuplicate->Width() : 0);
        EXPECT_FLOAT_EQ(meshShown, c.meshWidth) << "codec holding " << models << " models";
        EXPECT_FLOAT_EQ(chunkShown, c.chunkWidth) << "codec holding " << chunks << " chunks";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fills, LoadingBarOnGameTime,
    ::testing::Values(GameTimeFillCase{"looping, early", true, 10, 40, 50},
                      GameTimeFillCase{"not looping, early", false, 10, 40, 50},
                      GameTimeFillCase{"not looping, chunks cut by the end", false, 90, 40, 2.5f},
                      GameTimeFillCase{"not looping, models cut by the end", false, 95, 20, 0},
                      GameTimeFillCase{"not looping, at the last frame", false, 99, 0, 0},
                      GameTimeFillCase{"looping, at the last frame: the buffers wrap", true, 99, 40, 50}));

TEST_F(LoadingBarTest, NoFramesBeforeTheFirstFrameLeavesTheBarEmpty) {
    fake->config->nbFrames = 0;
    Build(500, 0, -1);
    Lay(10, 8, 6);
    EXPECT_EQ(bar->_unit, 0);
    for (const RectTransform* r : {marker, mesh, chunk}) EXPECT_EQ(r->Width(), 0);
    EXPECT_FALSE(bar->mbDuplicate);
    EXPECT_FALSE(bar->cbDuplicate);
    Step(3);
    const auto errors = LogTexts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "LoadingBarZyd on 'Bar': the sequence player on 'Player' counts no frames; the bar stays empty");
    fake->clearCalls();
    world->GetInput().SetMousePosition({123, 10});
    Step();
    bar->onClick();
    EXPECT_EQ(fake->Calls(), "") << "a press does nothing";
}

// Where a press lands: touches and the mouse of the frame, the unit 5.
struct PressCase {
    const char* what;
    std::vector<float> touchX;
    float mouseX;
    int expectFrame;
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.what; }

class LoadingBarPress : public LoadingBarTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(LoadingBarPress, PressSeeksToTheFrameUnderThePointer) {
    const PressCase& c = GetParam();
    Build();
    Step();
    engine::Input& input = world->GetInput();
    input.simulateMouseWithTouches = false;  // keep the mouse where the case puts it
    input.SetMousePosition({c.mouseX, 40});
    for (std::size_t i = 0; i < c.touchX.size(); ++i)
        input.FeedTouch(static_cast<int>(i), engine::TouchPhase::Began, {c.touchX[i], 40});
    Step();
    fake->clearCalls();
    bar->onClick();
    EXPECT_EQ(fake->Calls(), "GotoFrame(7," + std::to_string(c.expectFrame) + ")\n") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingBarPress,
                         ::testing::Values(PressCase{"one touch", {123}, 400, 24},
                                           PressCase{"two touches: the mouse", {123, 300}, 251, 50},
                                           PressCase{"no touch: the mouse", {}, 499, 99},
                                           PressCase{"left of the bar truncates toward zero", {}, -4, 0}));

TEST_F(LoadingBarTest, PressFarBeyondAnyFrameIsRefusedWithAnErrorLine) {
    Build(0.001f);  // 0.00001 per frame
    Step();
    world->GetInput().simulateMouseWithTouches = false;
    world->GetInput().SetMousePosition({1e5f, 0});
    Step();
    fake->clearCalls();
    bar->onClick();
    EXPECT_EQ(fake->Calls(), "");
    EXPECT_EQ(LogTexts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(LoadingBarTest, SceneFileSetsThePiecesAndWiresThePress) {
    Build();
    engine::GameObject* other = Make("OtherBar");
    Rect(other, 200);
    engine::FieldContext ctx{*world, other, {}};
    auto* b = dynamic_cast<LoadingBarZyd*>(world->Types().Create("LoadingBarZyd", *other, engine::Json::parse(R"({
        "_pluginZyd": "Player", "_currentFrame": "Bar/Marker", "_meshBuffer": "Bar/MeshPiece",
        "_chunkBuffer": "Bar/ChunkPiece"})"), ctx));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->_pluginZyd.Get(), player);
    EXPECT_EQ(b->_currentFrame.Get(), marker);
    EXPECT_EQ(b->_meshBuffer.Get(), mesh);
    EXPECT_EQ(b->_chunkBuffer.Get(), chunk);
    Step();
    world->GetInput().SetMousePosition({30, 0});
    Step();
    fake->clearCalls();
    world->Types().Invoke(*b, "onClick", engine::Json::array(), ctx);
    EXPECT_EQ(fake->Calls(), "GotoFrame(7,15)\n") << "200 wide over 100 frames";
}

// The scene's wiring: the bar lies on a canvas at the screen's left edge, one bar
// unit per pixel, with an image and a button whose click calls the bar's onClick;
// the pieces on it take no presses. A press released on the bar seeks to the frame under it.
class LoadingBarUiPress : public LoadingBarTest, public ::testing::WithParamInterface<bool> {
protected:
    engine::Component* Create(const std::string& type, engine::GameObject* go, const char* fields) {
        return world->Types().Create(type, *go, engine::Json::parse(fields), engine::FieldContext{*world, go, {}});
    }
};

TEST_P(LoadingBarUiPress, ButtonOnTheBarSeeksToTheFrameUnderThePress) {
    const bool byTouch = GetParam();
    engine::RegisterTypes(*world);
    fake->config->nbFrames = 500;
    player = MakePlayer([](PluginZyd& z) {
        z._sequenceName = "a.zyd";
        z._autoPlay = false;
        z._activeRangeMin = 0;
        z._activeRangeMax = 499;  // 500 frames on 500 pixels
    });
    engine::GameObject* canvas = Make("Canvas");
    Create("RectTransform", canvas, "{}");
    Create("Canvas", canvas, "{}");
    barObject = Make("Bar", canvas);
    // Its left end at the canvas's lower left corner, 100 pixels up.
    Create("RectTransform", barObject,
           R"({"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [500, 40]})");
    barObject->GetComponent<RectTransform>()->SetAnchoredPosition({0, 100});
    Create("SpriteRenderer", barObject, "{}");  // the bar's image takes the press
    for (const char* piece : {"Marker", "MeshPiece", "ChunkPiece"})
        Create("RectTransform", Make(piece, barObject),
               R"({"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [1, 40],
                   "raycastTarget": false})");
    Create("Button", barObject,
           R"({"onClick": [{"target": "Canvas/Bar", "component": "LoadingBarZyd", "operation": "onClick"}]})");
    bar = static_cast<LoadingBarZyd*>(Create("LoadingBarZyd", barObject, R"({"_pluginZyd": "Player",
        "_currentFrame": "Canvas/Bar/Marker", "_meshBuffer": "Canvas/Bar/MeshPiece",
        "_chunkBuffer": "Canvas/Bar/ChunkPiece"})"));
    Step();
    ASSERT_FLOAT_EQ(bar->_unit, 1);
    ASSERT_EQ(barObject->GetComponent<RectTransform>()->ScreenRect(), (engine::Rect{0, 100, 500, 40}));

    Lay(120, 4, 6);  // the marker and the pieces lie around x 123
    fake->clearCalls();
    engine::Input& input = world->GetInput();
    const engine::Vector2 at{123, 110};
    if (byTouch) {
        input.FeedTouch(0, engine::TouchPhase::Began, at);
        Step();
        input.FeedTouch(0, engine::TouchPhase::Ended, at);
        Step();
    } else {
        input.SetMousePosition(at);
        input.PressMouse(0);
        Step();
        input.ReleaseMouse(0);
        Step();
    }
    EXPECT_EQ(fake->Calls(), "GotoFrame(7,123)\n");
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(MouseAndTouch, LoadingBarUiPress, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Touch" : "Mouse"; });

}  // namespace
}  // namespace ardeno::playback
