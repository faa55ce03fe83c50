// ActivateGameObject.
#include "platform/fsm/actions/activate_game_object.h"

#include "platform/engine/core/game_object.h"
#include "platform/fsm/action_builder.h"

namespace fsm {

// A new action activates its object: true, where a cleared parameter reads false.
void ActivateGameObject::Reset() {
    activate = true;
}

void ActivateGameObject::OnEnter() {
    engine::GameObject* go = gameObject.Resolve(*this);
    changed_ = go;
    if (go) go->SetActive(activate.Value());
    else ReportWarning("no object to activate");
    Finish();
}

void ActivateGameObject::OnExit() {
    if (!resetOnExit.Value()) return;
    if (engine::GameObject* go = changed_.Get()) go->SetActive(!activate.Value());
    changed_.Reset();
}

void ActivateGameObject::Register(ActionRegistry& registry) {
    registry.Register<ActivateGameObject>("ActivateGameObject")
        .Param("gameObject", &ActivateGameObject::gameObject)
        .Param("activate", &ActivateGameObject::activate)
        .Param("resetOnExit", &ActivateGameObject::resetOnExit);
}

}  // namespace fsm
