// SetCollider2DEnabled, SetSimulated and SetUseGravity2DEnabled.
#include "statemachine/physics_2d_actions.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

void SetCollider2DEnabled::OnEnter() {
    if (engine::GameObject* go = gameObject.Resolve(*this)) {
        const std::vector<engine::Collider2D*> colliders = go->GetComponents<engine::Collider2D>();
        for (engine::Collider2D* c : colliders) {
            c->SetEnabled(isEnabled.Value());
            if (!setAllColliders) break;
        }
    }
    Finish();
}

void SetCollider2DEnabled::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetCollider2DEnabled>("SetCollider2DEnabled")
        .Param("gameObject", &SetCollider2DEnabled::gameObject)
        .Param("isEnabled", &SetCollider2DEnabled::isEnabled)
        .Param("setAllColliders", &SetCollider2DEnabled::setAllColliders);
}

void SetSimulated::OnEnter() {
    if (UpdateCache(gameObject.Resolve(*this))) cachedComponent->simulated = simulated.Value();
    Finish();
}

void SetSimulated::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetSimulated>("SetSimulated")
        .Param("gameObject", &SetSimulated::gameObject)
        .Param("simulated", &SetSimulated::simulated);
}

void SetUseGravity2DEnabled::OnEnter() {
    if (engine::GameObject* go = gameObject.Resolve(*this)) {
        if (auto* body = go->GetComponent<engine::Rigidbody2D>()) body->simulated = isEnabled.Value();
        else ReportError("no Rigidbody2D on " + go->Name());
    }
    Finish();
}

void SetUseGravity2DEnabled::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetUseGravity2DEnabled>("SetUseGravity2DEnabled")
        .Param("gameObject", &SetUseGravity2DEnabled::gameObject)
        .Param("isEnabled", &SetUseGravity2DEnabled::isEnabled);
}

}  // namespace ardeno::statemachine
