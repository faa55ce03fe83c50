// Turning fed input into per-frame state, with mouse emulation of the first touch.
#include "platform/engine/core/input.h"

#include <map>

namespace engine {

KeyCode KeyFromName(const std::string& name) {
    static const std::map<std::string, KeyCode> names = [] {
        std::map<std::string, KeyCode> m;
        for (int i = 0; i < 26; ++i)
            m[std::string(1, static_cast<char>('A' + i))] =
                static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i);
        for (int i = 0; i < 10; ++i)
            m["Alpha" + std::to_string(i)] = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i);
        m["Space"] = KeyCode::Space;
        m["Return"] = KeyCode::Return;
        m["Escape"] = KeyCode::Escape;
        m["Backspace"] = KeyCode::Backspace;
        m["Tab"] = KeyCode::Tab;
        m["LeftArrow"] = KeyCode::LeftArrow;
        m["RightArrow"] = KeyCode::RightArrow;
        m["UpArrow"] = KeyCode::UpArrow;
        m["DownArrow"] = KeyCode::DownArrow;
        m["LeftShift"] = KeyCode::LeftShift;
        m["RightShift"] = KeyCode::RightShift;
        m["LeftControl"] = KeyCode::LeftControl;
        m["RightControl"] = KeyCode::RightControl;
        return m;
    }();
    auto it = names.find(name);
    return it == names.end() ? KeyCode::None : it->second;
}

void Input::PressKey(KeyCode key) { pendingPress_.insert(key); }
void Input::ReleaseKey(KeyCode key) { pendingRelease_.insert(key); }
void Input::SetMousePosition(Vector2 p) {
    pendingMouse_ = p;
    mousePositionFed_ = true;
}
void Input::PressMouse(int button) {
    if (button >= 0 && button < 3) pendingMousePress_[button] = true;
}
void Input::ReleaseMouse(int button) {
    if (button >= 0 && button < 3) pendingMouseRelease_[button] = true;
}
void Input::FeedTouch(int fingerId, TouchPhase phase, Vector2 position) {
    pendingTouches_.push_back({fingerId, phase, position, {0, 0}});
}

Touch Input::GetTouch(int i) const {
    if (i < 0 || i >= TouchCount()) return Touch{};
    return touches_[static_cast<size_t>(i)];
}

void Input::BeginFrame() {
    down_.clear();
    up_.clear();
    for (KeyCode k : pendingPress_) {
        if (!held_.count(k)) down_.insert(k);
        held_.insert(k);
    }
    for (KeyCode k : pendingRelease_) {
        if (held_.erase(k)) up_.insert(k);
    }
    pendingPress_.clear();
    pendingRelease_.clear();

    // Touch deltas against the same finger's previous position.
    std::vector<Touch> previous = std::move(touches_);
    touches_ = std::move(pendingTouches_);
    pendingTouches_.clear();
    for (Touch& t : touches_) {
        for (const Touch& p : previous)
            if (p.fingerId == t.fingerId) t.deltaPosition = t.position - p.position;
    }

    for (int b = 0; b < 3; ++b) {
        mouseDown_[b] = false;
        mouseUp_[b] = false;
    }
    if (mousePositionFed_) mouse_ = pendingMouse_;
    mousePositionFed_ = false;
    for (int b = 0; b < 3; ++b) {
        if (pendingMousePress_[b] && !mouseHeld_[b]) {
            mouseDown_[b] = true;
            mouseHeld_[b] = true;
        }
        if (pendingMouseRelease_[b] && mouseHeld_[b]) {
            mouseUp_[b] = true;
            mouseHeld_[b] = false;
        }
        pendingMousePress_[b] = pendingMouseRelease_[b] = false;
    }

    // The first touch drives the primary button, as phones report it.
    if (simulateMouseWithTouches && !touches_.empty()) {
        const Touch& t = touches_.front();
        mouse_ = t.position;
        switch (t.phase) {
            case TouchPhase::Began:
                mouseDown_[0] = !mouseHeld_[0];
                mouseHeld_[0] = true;
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                mouseHeld_[0] = true;
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                mouseUp_[0] = mouseHeld_[0];
                mouseHeld_[0] = false;
                break;
        }
    }
}

}  // namespace engine
