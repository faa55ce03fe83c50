// Window events into the engine's input, fed by hand-made SDL events (no display).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/window/input_bridge.h"
#include "platform/engine/testing/world_fixture.h"

namespace ardeno::window {
namespace {

using engine::KeyCode;
using engine::TouchPhase;

class InputBridgeTest : public engine::testing::WorldFixture {
protected:
    InputBridgeTest() : bridge(world->GetInput()) { bridge.SetGeometry(100, 50, 200, 100); }

    void Button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        bridge.Handle(e);
    }
    void Motion(int x, int y, int dx = 0, int dy = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        bridge.Handle(e);
    }
    void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        bridge.Handle(e);
    }
    void Frame() {
        bridge.BeforeFrame();
        Step();
    }
    // The phase of finger 0 this frame, or -1 without it.
    int Phase() const {
        const auto& input = world->GetInput();
        for (const auto& t : input.Touches())
            if (t.fingerId == 0) return static_cast<int>(t.phase);
        return -1;
    }
    const engine::Input& In() const { return world->GetInput(); }

    InputBridge bridge;
};

TEST_F(InputBridgeTest, TheLeftButtonIsFingerZeroAndTheEngineMakesTheMouseOfIt) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 5);
    Frame();
    EXPECT_EQ(Phase(), static_cast<int>(TouchPhase::Began));
    EXPECT_EQ(In().GetTouch(0).position, engine::Vector2(20, 90));
    EXPECT_TRUE(In().GetMouseButtonDown(0));
    EXPECT_EQ(In().MousePosition(), engine::Vector2(20, 90));

    Frame();
    EXPECT_EQ(Phase(), static_cast<int>(TouchPhase::Stationary));
    EXPECT_TRUE(In().GetMouseButton(0));
    EXPECT_FALSE(In().GetMouseButtonDown(0));

    Motion(30, 25);
    Motion(40, 25);  // two moves between frames are one
    Frame();
    EXPECT_EQ(Phase(), static_cast<int>(TouchPhase::Moved));
    EXPECT_EQ(In().GetTouch(0).position, engine::Vector2(80, 50));
    EXPECT_EQ(In().GetTouch(0).deltaPosition, engine::Vector2(60, -40));

    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 25);
    Frame();
    EXPECT_EQ(Phase(), static_cast<int>(TouchPhase::Ended));
    EXPECT_TRUE(In().GetMouseButtonUp(0));
    Frame();
    EXPECT_EQ(Phase(), -1);
    EXPECT_EQ(In().TouchCount(), 0);
}

TEST_F(InputBridgeTest, ClicksFasterThanFramesAreTapsOneStepAFrame) {
    // Two whole clicks between two frames: begun, ended, begun, ended.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 20);
    std::vector<std::pair<int, bool>> seen;  // phase, mouse button down this frame
    for (int i = 0; i < 5; ++i) {
        Frame();
        seen.push_back({Phase(), In().GetMouseButtonDown(0)});
    }
    const std::vector<std::pair<int, bool>> expected = {{static_cast<int>(TouchPhase::Began), true},
                                                        {static_cast<int>(TouchPhase::Ended), false},
                                                        {static_cast<int>(TouchPhase::Began), true},
                                                        {static_cast<int>(TouchPhase::Ended), false},
                                                        {-1, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(InputBridgeTest, WithoutAFingerTheMouseFollowsThePointer) {
    Motion(50, 0);
    Frame();
    EXPECT_EQ(In().MousePosition(), engine::Vector2(100, 100));
    EXPECT_EQ(In().TouchCount(), 0);
    EXPECT_EQ(bridge.ToWindow({100, 100}).x, 50);
    EXPECT_EQ(bridge.ToWindow({100, 100}).y, 0);
}

TEST_F(InputBridgeTest, RightAndMiddleButtonsAreMouseButtonsAndTheRightDragIsReported) {
    std::vector<std::pair<float, float>> drags;
    bridge.onRightDrag = [&](float dx, float dy) { drags.push_back({dx, dy}); };
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 10);
    Frame();
    EXPECT_TRUE(In().GetMouseButtonDown(1));
    EXPECT_TRUE(In().GetMouseButtonDown(2));
    EXPECT_EQ(In().TouchCount(), 0) << "only the left button is a finger";
    Motion(15, 8, 5, -2);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_FLOAT_EQ(drags[0].first, 10);  // screen pixels, y up
    EXPECT_FLOAT_EQ(drags[0].second, 4);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 15, 8);
    Frame();
    EXPECT_TRUE(In().GetMouseButtonUp(1));
    Motion(20, 8, 5, 0);
    EXPECT_EQ(drags.size(), 1u) << "no drag once the button is up";
}

TEST_F(InputBridgeTest, KeysGoDownOnceAndUpAndRepeatsAreIgnored) {
    Key(SDL_KEYDOWN, SDLK_q);
    Frame();
    EXPECT_TRUE(In().GetKeyDown(KeyCode::Q));
    Key(SDL_KEYDOWN, SDLK_q, true);
    Frame();
    EXPECT_FALSE(In().GetKeyDown(KeyCode::Q));
    EXPECT_TRUE(In().GetKey(KeyCode::Q));
    Key(SDL_KEYUP, SDLK_q);
    Frame();
    EXPECT_TRUE(In().GetKeyUp(KeyCode::Q));
    EXPECT_FALSE(In().GetKey(KeyCode::Q));
}

TEST_F(InputBridgeTest, LosingTheFocusLiftsTheFingerAndTheKeys) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    Key(SDL_KEYDOWN, SDLK_SPACE);
    Frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    bridge.Handle(e);
    Frame();
    EXPECT_EQ(Phase(), static_cast<int>(TouchPhase::Ended));
    EXPECT_TRUE(In().GetKeyUp(KeyCode::Space));
    // The release the window never saw does nothing more.
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
    Frame();
    EXPECT_EQ(In().TouchCount(), 0);
}

TEST(KeyForTest, KeysByTheirMeaning) {
    const std::vector<std::pair<SDL_Keycode, KeyCode>> cases = {
        {SDLK_a, KeyCode::A},           {SDLK_q, KeyCode::Q},           {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},      {SDLK_1, KeyCode::Alpha1},      {SDLK_9, KeyCode::Alpha9},
        {SDLK_SPACE, KeyCode::Space},   {SDLK_RETURN, KeyCode::Return}, {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_RCTRL, KeyCode::RightControl},
        {SDLK_F1, KeyCode::None},       {SDLK_KP_1, KeyCode::None},
    };
    for (const auto& [sdl, key] : cases) EXPECT_EQ(KeyFor(sdl), key) << SDL_GetKeyName(sdl);
}

}  // namespace
}  // namespace ardeno::window
