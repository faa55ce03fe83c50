// The desktop window's mouse and keys as the phone's touch and keys.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <set>

#include "platform/engine/core/input.h"
#include "platform/engine/math/math.h"

namespace ardeno::window {

// The engine key of an SDL key (by its meaning on the keyboard's layout, so Q is
// the key labelled Q); KeyCode::None for keys the engine does not know.
engine::KeyCode KeyFor(SDL_Keycode key);

// Feeds an engine::Input from SDL events, as a phone would report them:
// - the left mouse button is finger 0: pressed it begins, dragged it moves, held
//   still it is stationary, released it ends; the engine's own mouse emulation then
//   makes the mouse of it (position and button 0), as on the phone;
// - without a finger down the mouse position follows the pointer (hovering);
// - the right and middle buttons are mouse buttons 1 and 2;
// - keys go down and up as pressed (repeats ignored);
// - leaving the window's focus lifts the finger and every key held, so nothing sticks.
// The finger's steps are fed one a frame: a finger that goes down and up between
// two frames still gives one frame with the touch begun and the next with it ended,
// so a quick click is a tap (drags in between are merged into one move).
// Positions are screen pixels with (0, 0) at the bottom left, from window points
// scaled by the screen size (on a high-density display the two differ).
class InputBridge {
public:
    explicit InputBridge(engine::Input& input) : input_(input) {}

    // The window's size in points and the screen's in pixels.
    void SetGeometry(int windowWidth, int windowHeight, int screenWidth, int screenHeight);
    engine::Vector2 ToScreen(int x, int y) const;
    // The window point at a screen position (the inverse of ToScreen).
    SDL_Point ToWindow(engine::Vector2 screen) const;

    void Handle(const SDL_Event& event);
    // Just before each frame: the frame's touch and mouse position.
    void BeforeFrame();

    // Whether finger 0 is down as the engine was last told.
    bool FingerDown() const { return fedDown_; }
    // Called for right-button drags (pixels right and up), besides mouse button 1.
    std::function<void(float dx, float dy)> onRightDrag;
    // Called for the wheel (positive: away from the user).
    std::function<void(float steps)> onWheel;

private:
    void LiftEverything();
    engine::Input& input_;
    int windowWidth_ = 1, windowHeight_ = 1, screenWidth_ = 1, screenHeight_ = 1;
    struct FingerStep {
        engine::TouchPhase phase;
        engine::Vector2 position;
    };
    void Queue(engine::TouchPhase phase, engine::Vector2 at);
    std::deque<FingerStep> steps_;  // not yet fed, oldest first
    bool down_ = false;             // after the queued steps
    bool fedDown_ = false;          // as fed so far
    bool ignoring_ = false;         // a press beyond the queue's bound, until its release
    engine::Vector2 fedAt_{0, 0};
    bool rightHeld_ = false;
    engine::Vector2 pointer_{0, 0};
    bool pointerMoved_ = false;
    std::set<engine::KeyCode> held_;
};

}  // namespace ardeno::window
