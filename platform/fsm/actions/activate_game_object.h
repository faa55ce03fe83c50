// ActivateGameObject: sets a scene object's own active flag on entering its state,
// then finishes; optionally sets it back when the state is left.
#pragma once

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {

class ActionRegistry;

class ActivateGameObject : public StateAction {
public:
    OwnerDefault gameObject;
    BoolParam activate;     // default true
    BoolParam resetOnExit;  // default false: on leaving the state, the opposite is set

    void Reset() override;
    void OnEnter() override;
    void OnExit() override;
    static void Register(ActionRegistry& registry);

private:
    engine::Ref<engine::GameObject> changed_;
};

}  // namespace fsm
