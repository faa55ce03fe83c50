// Sends an event to the own state machine once the 2D joint on the target breaks.
#pragma once

#include "platform/engine/physics/joint_2d.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// On entering: selfJoint2D = the target's 2D joint, and the joint-break
// notifications are asked for. Each frame: once the joint is gone (the engine
// removes a joint that breaks; a joint never found counts as gone), sendEvent goes
// to the own state machine, with logBreakForce the speed of the target's 2D body is
// logged, and the action finishes. The notifications only log ("me break!! " +
// force, "THIS JOUINT BREAK!!!").
class SendJoint2DBreakEvent : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::EventParam sendEvent;
    fsm::BoolParam logBreakForce;
    void OnEnter() override;
    void OnUpdate() override;
    void OnJointBreak(float breakForce) override;
    void OnJointBreak2D(engine::Joint2D& joint) override;
    static void Register(fsm::ActionRegistry& registry);

private:
    engine::Ref<engine::Joint2D> selfJoint2D;
};

}  // namespace ardeno::statemachine
