// Particle emission and sprite renderer settings, through the component cache.
#pragma once

#include "platform/engine/media/particle_system.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/fsm/component_action.h"
#include "platform/fsm/parameter.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

class SetParticleEmissionEnable : public fsm::ComponentAction<engine::ParticleSystem> {
public:
    fsm::OwnerDefault gameObject;
    fsm::BoolParam enable;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

// Sets the sprite, or clears it when spriteObj holds nothing. An object that is
// not a sprite is refused with an action error; the sprite stays.
class SetSprite : public fsm::ComponentAction<engine::SpriteRenderer> {
public:
    fsm::OwnerDefault gameObject;
    fsm::ObjectParam spriteObj{fsm::ObjectType::Of<engine::Sprite>()};
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

// Sets the sprite colour on entering, and each frame with everyFrame.
class SetSpriteColor : public fsm::ComponentAction<engine::SpriteRenderer> {
public:
    fsm::OwnerDefault gameObject;
    fsm::ColorParam toColor;
    fsm::BoolParam everyFrame;
    void OnEnter() override;
    void OnUpdate() override;
    static void Register(fsm::ActionRegistry& registry);

private:
    void Apply();
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
};

}  // namespace ardeno::statemachine
