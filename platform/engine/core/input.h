// Input as the frame sees it: keys, mouse and touches. A test or the visit script
// feeds what happens before a frame; World::Step makes it the frame's state.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/math/math.h"

namespace engine {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl,
};

// "Q", "Space", "Alpha1", ... to a key; KeyCode::None when unknown.
KeyCode KeyFromName(const std::string& name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
};

class Input {
public:
    // --- feeding (before a frame) ---
    void PressKey(KeyCode key);    // goes down on the next frame, held until released
    void ReleaseKey(KeyCode key);
    void SetMousePosition(Vector2 p);
    void PressMouse(int button = 0);
    void ReleaseMouse(int button = 0);
    // One touch of the next frame; a finger must be fed every frame it is down.
    void FeedTouch(int fingerId, TouchPhase phase, Vector2 position);
    // Whether the first touch also drives the mouse (on by default, as on phones).
    bool simulateMouseWithTouches = true;

    // --- reading (during a frame) ---
    bool GetKeyDown(KeyCode key) const { return down_.count(key) != 0; }
    bool GetKey(KeyCode key) const { return held_.count(key) != 0; }
    bool GetKeyUp(KeyCode key) const { return up_.count(key) != 0; }
    Vector2 MousePosition() const { return mouse_; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    // The i-th touch of this frame; i outside [0, TouchCount) gives a default touch.
    Touch GetTouch(int i) const;
    const std::vector<Touch>& Touches() const { return touches_; }

    // Called by the world at the start of a frame.
    void BeginFrame();

private:
    std::set<KeyCode> pendingPress_, pendingRelease_;
    std::set<KeyCode> down_, held_, up_;
    Vector2 pendingMouse_{0, 0};
    bool mousePositionFed_ = false;
    bool pendingMousePress_[3] = {false, false, false};
    bool pendingMouseRelease_[3] = {false, false, false};
    Vector2 mouse_{0, 0};
    bool mouseDown_[3] = {false, false, false};
    bool mouseUp_[3] = {false, false, false};
    bool mouseHeld_[3] = {false, false, false};
    std::vector<Touch> pendingTouches_, touches_;
};

}  // namespace engine
