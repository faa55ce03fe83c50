// SetParticleEmissionEnable, SetSprite and SetSpriteColor.
#include "platform/fsm/action_builder.h"
#include "statemachine/sprite_actions.h"


namespace ardeno::statemachine {

void SetParticleEmissionEnable::OnEnter() {
    if (UpdateCache(gameObject.Resolve(*this))) cachedComponent->emission.enabled = enable.Value();
    Finish();
}

void SetParticleEmissionEnable::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetParticleEmissionEnable>("SetParticleEmissionEnable")
        .Param("gameObject", &SetParticleEmissionEnable::gameObject)
        .Param("enable", &SetParticleEmissionEnable::enable);
}

void SetSprite::OnEnter() {
    if (UpdateCache(gameObject.Resolve(*this))) {
        engine::Object* value = spriteObj.Value();
        auto* sprite = dynamic_cast<engine::Sprite*>(value);
        if (value && !sprite) {
            ReportError(value->Name() + " is not a sprite");
        } else {
            cachedComponent->sprite =
                sprite ? std::static_pointer_cast<engine::Sprite>(sprite->weak_from_this().lock()) : nullptr;
        }
    }
    Finish();
}

void SetSprite::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetSprite>("SetSprite")
        .Param("gameObject", &SetSprite::gameObject)
        .Param("spriteObj", &SetSprite::spriteObj);
}

void SetSpriteColor::OnEnter() {
    _spriteRenderer = UpdateCache(gameObject.Resolve(*this)) ? cachedComponent : nullptr;
    Apply();
    if (!everyFrame.Value()) Finish();
}

void SetSpriteColor::OnUpdate() { Apply(); }

void SetSpriteColor::Apply() {
    if (engine::SpriteRenderer* r = _spriteRenderer.Get()) r->color = toColor.Value();
}

void SetSpriteColor::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetSpriteColor>("SetSpriteColor")
        .Param("gameObject", &SetSpriteColor::gameObject)
        .Param("toColor", &SetSpriteColor::toColor)
        .Param("everyFrame", &SetSpriteColor::everyFrame);
}

}  // namespace ardeno::statemachine
