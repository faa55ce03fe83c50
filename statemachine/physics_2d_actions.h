// 2D physics switches: colliders on and off, bodies in and out of the simulation.
#pragma once

#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/fsm/component_action.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// The enabled flag of the target's first 2D collider, or of all of them.
class SetCollider2DEnabled : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::BoolParam isEnabled;
    bool setAllColliders = false;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

// The simulated flag of the target's 2D body (through the component cache).
class SetSimulated : public fsm::ComponentAction<engine::Rigidbody2D> {
public:
    fsm::OwnerDefault gameObject;
    fsm::BoolParam simulated;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

// Despite its name, the simulated flag of the target's 2D body, as the scenes use
// it; a target without a body is an action error.
class SetUseGravity2DEnabled : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::BoolParam isEnabled;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

}  // namespace ardeno::statemachine
