// SendJoint2DBreakEvent.
#include "statemachine/send_joint_2d_break_event.h"

#include <glm/geometric.hpp>

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/number_format.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::statemachine {

void SendJoint2DBreakEvent::OnEnter() {
    engine::GameObject* go = gameObject.Resolve(*this);
    selfJoint2D = go ? go->GetComponent<engine::Joint2D>() : nullptr;
    RequestJointBreak2DEvents();
}

void SendJoint2DBreakEvent::OnUpdate() {
    if (selfJoint2D) return;
    if (sendEvent.IsSet()) Fsm()->SendEvent(sendEvent.name);
    if (logBreakForce.Value()) {
        engine::GameObject* go = gameObject.Resolve(*this);
        engine::Rigidbody2D* body = go ? go->GetComponent<engine::Rigidbody2D>() : nullptr;
        if (body) engine::LogInfo(engine::FloatToText(glm::length(body->velocity)));
        else ReportWarning("no 2D rigid body to read the speed of");
    }
    Finish();
}

void SendJoint2DBreakEvent::OnJointBreak(float breakForce) {
    engine::LogInfo("me break!! " + engine::FloatToText(breakForce));
}

void SendJoint2DBreakEvent::OnJointBreak2D(engine::Joint2D&) { engine::LogInfo("THIS JOUINT BREAK!!!"); }

void SendJoint2DBreakEvent::Register(fsm::ActionRegistry& registry) {
    registry.Register<SendJoint2DBreakEvent>("SendJoint2DBreakEvent")
        .Param("gameObject", &SendJoint2DBreakEvent::gameObject)
        .Param("sendEvent", &SendJoint2DBreakEvent::sendEvent)
        .Param("logBreakForce", &SendJoint2DBreakEvent::logBreakForce);
}

}  // namespace ardeno::statemachine
