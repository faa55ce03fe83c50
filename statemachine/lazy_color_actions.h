// Colour fades over a time: a named colour property of an object's own material
// instance, or the colour of a sprite renderer. The start colour is read when the
// state is entered; each frame the colour is the interpolation at the time passed
// over `time`, and the exact end colour is written on the frame that finishes.
// A `time` of 0 or less becomes 1 on entering (written into the parameter, and so
// into its variable). `time`, `toColor` (and colorName) are read each frame.
#pragma once

#include <string>

#include "platform/engine/media/material.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// The skinned mesh renderer's material is faded when the object has one, else the
// mesh renderer's. Without either: the error line "Doesn't found renderer!!", and
// the action finishes at once without touching `time`.
class LazyMaterialColorTo : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::StringParam colorName{std::string("_Color")};
    fsm::ColorParam toColor;
    fsm::FloatParam time{1.0f};

    void Reset() override;
    void OnEnter() override;
    void OnUpdate() override;
    static void Register(fsm::ActionRegistry& registry);

private:
    engine::Color _colorFrom;
    engine::Ref<engine::Material> _targetMat;
    float _timePassed = 0;
    float _t = 0;
    bool _isStart = false;
};

// Without a sprite renderer: one action warning, and it finishes.
class LazySpriteColorTo : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::ColorParam toColor;
    fsm::FloatParam time{1.0f};

    void Reset() override;
    void OnEnter() override;
    void OnUpdate() override;
    static void Register(fsm::ActionRegistry& registry);

private:
    engine::Color _colorFrom;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    float _timePassed = 0;
    float _t = 0;
    bool _isStart = false;
};

}  // namespace ardeno::statemachine
