// SDL events into the engine's input.
#include "app/window/input_bridge.h"

#include <algorithm>

namespace ardeno::window {

engine::KeyCode KeyFor(SDL_Keycode key) {
    using engine::KeyCode;
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    switch (key) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        default: return KeyCode::None;
    }
}

void InputBridge::SetGeometry(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    screenWidth_ = std::max(screenWidth, 1);
    screenHeight_ = std::max(screenHeight, 1);
}

engine::Vector2 InputBridge::ToScreen(int x, int y) const {
    const float sx = static_cast<float>(screenWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(screenHeight_) / static_cast<float>(windowHeight_);
    // Window points count rows from the top, the engine's screen from the bottom.
    return {static_cast<float>(x) * sx, static_cast<float>(screenHeight_) - static_cast<float>(y) * sy};
}

SDL_Point InputBridge::ToWindow(engine::Vector2 screen) const {
    const float sx = static_cast<float>(windowWidth_) / static_cast<float>(screenWidth_);
    const float sy = static_cast<float>(windowHeight_) / static_cast<float>(screenHeight_);
    return {static_cast<int>(screen.x * sx), static_cast<int>((static_cast<float>(screenHeight_) - screen.y) * sy)};
}

namespace {
// Clicks faster than frames wait their turn; past this many steps a press is let go.
constexpr std::size_t kMaxQueuedSteps = 32;
}  // namespace

void InputBridge::Queue(engine::TouchPhase phase, engine::Vector2 at) {
    if (phase == engine::TouchPhase::Moved && !steps_.empty() && steps_.back().phase == engine::TouchPhase::Moved) {
        steps_.back().position = at;
        return;
    }
    steps_.push_back({phase, at});
}

void InputBridge::LiftEverything() {
    for (engine::KeyCode k : held_) input_.ReleaseKey(k);
    held_.clear();
    if (down_) {
        Queue(engine::TouchPhase::Ended, pointer_);
        down_ = false;
    }
    ignoring_ = false;
    if (rightHeld_) input_.ReleaseMouse(1);
    rightHeld_ = false;
    input_.ReleaseMouse(2);
}

void InputBridge::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            pointer_ = ToScreen(e.button.x, e.button.y);
            pointerMoved_ = true;
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (down_ || ignoring_) return;
                if (steps_.size() >= kMaxQueuedSteps) {
                    ignoring_ = true;
                    return;
                }
                Queue(engine::TouchPhase::Began, pointer_);
                down_ = true;
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                rightHeld_ = true;
                input_.PressMouse(1);
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                input_.PressMouse(2);
            }
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            pointer_ = ToScreen(e.button.x, e.button.y);
            pointerMoved_ = true;
            if (e.button.button == SDL_BUTTON_LEFT) {
                ignoring_ = false;
                if (!down_) return;
                Queue(engine::TouchPhase::Ended, pointer_);
                down_ = false;
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                if (rightHeld_) input_.ReleaseMouse(1);
                rightHeld_ = false;
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                input_.ReleaseMouse(2);
            }
            return;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            pointer_ = ToScreen(e.motion.x, e.motion.y);
            pointerMoved_ = true;
            if (down_) Queue(engine::TouchPhase::Moved, pointer_);
            if (rightHeld_ && onRightDrag) {
                const float sx = static_cast<float>(screenWidth_) / static_cast<float>(windowWidth_);
                const float sy = static_cast<float>(screenHeight_) / static_cast<float>(windowHeight_);
                onRightDrag(static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy);
            }
            return;
        }
        case SDL_MOUSEWHEEL:
            if (onWheel) onWheel(e.wheel.preciseY);
            return;
        case SDL_KEYDOWN: {
            if (e.key.repeat) return;
            const engine::KeyCode k = KeyFor(e.key.keysym.sym);
            if (k == engine::KeyCode::None) return;
            held_.insert(k);
            input_.PressKey(k);
            return;
        }
        case SDL_KEYUP: {
            const engine::KeyCode k = KeyFor(e.key.keysym.sym);
            if (k == engine::KeyCode::None) return;
            held_.erase(k);
            input_.ReleaseKey(k);
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LiftEverything();
            return;
        default: return;
    }
}

void InputBridge::BeforeFrame() {
    if (!steps_.empty()) {
        const FingerStep s = steps_.front();
        steps_.pop_front();
        input_.FeedTouch(0, s.phase, s.position);
        fedAt_ = s.position;
        fedDown_ = s.phase != engine::TouchPhase::Ended;
    } else if (fedDown_) {
        input_.FeedTouch(0, engine::TouchPhase::Stationary, fedAt_);
    } else if (pointerMoved_) {
        input_.SetMousePosition(pointer_);
    }
    pointerMoved_ = false;
}

}  // namespace ardeno::window
