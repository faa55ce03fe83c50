// Events to other objects and from joints: SendEventByNameAsync,
// SendEventByNameToChildren and SendJoint2DBreakEvent.
#include <gtest/gtest.h>

#include "platform/engine/core/number_format.h"
#include "platform/engine/physics/distance_joint_2d.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "statemachine/event_to_objects_actions.h"
#include "statemachine/fsm_event_countdown_trigger.h"
#include "statemachine/send_joint_2d_break_event.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using Lines = std::vector<std::string>;

class ObjectEventActionsTest : public testing::ActionFixture {
protected:
    // A machine that moves from "Idle" to "Got" on "ping".
    fsm::StateMachine* Receiver(engine::GameObject* go, const std::string& name = "Receiver") {
        return Machine(go, name, [](fsm::StateMachine& m) {
            m.AddState("Idle").AddTransition("ping", "Got");
            m.AddState("Got");
        });
    }
};

TEST_F(ObjectEventActionsTest, SendEventByNameAsyncDeliversLaterThroughATriggerEvenAfterTheStateIsLeft) {
    frameTime = 0.25f;
    engine::GameObject* target = Make("Target");
    fsm::StateMachine* receiver = Receiver(target);
    fsm::StateMachine* sender = Machine(Make("Sender"), "Sender", [&](fsm::StateMachine& m) {
        fsm::State& s = m.AddState("Send");
        auto* a = s.AddAction<SendEventByNameAsync>();
        a->gameObject.Specify(target);
        a->eventName = std::string("ping");
        a->delayedTime = 0.5f;
        s.AddTransition(fsm::kFinishedEvent, "After");
        m.AddState("After");
    });
    Step();
    EXPECT_EQ(sender->ActiveStateName(), "After");
    auto* trigger = target->GetComponent<FsmEventCountdownTrigger>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->targetFsm.Get(), receiver);
    EXPECT_EQ(trigger->eventName, "ping");
    EXPECT_TRUE(trigger->Executed());
    Step();
    EXPECT_EQ(receiver->ActiveStateName(), "Idle");
    Step();
    EXPECT_EQ(receiver->ActiveStateName(), "Got");
    Step();
    EXPECT_EQ(target->GetComponent<FsmEventCountdownTrigger>(), nullptr);
}

TEST_F(ObjectEventActionsTest, SendEventByNameToChildrenWithAndWithoutSubMachines) {
    for (bool includeSub : {false, true}) {
        SCOPED_TRACE(includeSub ? "with sub-machines" : "first machine of each child");
        engine::GameObject* parent = Make("Parent");
        fsm::StateMachine* own = Receiver(parent);
        engine::GameObject* a = Make("A", parent);
        fsm::StateMachine* aFirst = Receiver(a, "First");
        fsm::StateMachine* aSecond = Receiver(a, "Second");
        fsm::StateMachine* grandchild = Receiver(Make("AA", a));
        engine::GameObject* hidden = Make("AB", a);
        fsm::StateMachine* inactive = Receiver(hidden);
        hidden->SetActive(false);
        Make("Empty", parent);
        fsm::StateMachine* b = Receiver(Make("B", parent));
        OneAction<SendEventByNameToChildren>(parent, [&](SendEventByNameToChildren& s) {
            s.eventName = std::string("ping");
            s.includeSubFSMs = includeSub;
        });
        Step();
        const std::string reached = includeSub ? "Got" : "Idle";
        EXPECT_EQ(own->ActiveStateName(), "Idle");
        EXPECT_EQ(aFirst->ActiveStateName(), "Got");
        EXPECT_EQ(aSecond->ActiveStateName(), reached);
        EXPECT_EQ(grandchild->ActiveStateName(), reached);
        EXPECT_EQ(b->ActiveStateName(), "Got");
        // An event sent to it would wait in its queue for its start.
        hidden->SetActive(true);
        Step();
        EXPECT_EQ(inactive->ActiveStateName(), "Idle");
        world->Destroy(parent);
        Step();
    }
}

TEST_F(ObjectEventActionsTest, AJointThatBreaksSendsTheEventAndLogsTheSpeed) {
    engine::GameObject* weight = Make("Weight");
    auto* body = weight->AddComponent<engine::Rigidbody2D>();
    weight->AddComponentWith<engine::DistanceJoint2D>([](engine::DistanceJoint2D& j) {
        j.connectedAnchor = {0, 2};
        j.breakForce = 15;  // holds 1 kg under gravity, not 2
    });
    fsm::StateMachine* m = Machine(weight, "Joint", [](fsm::StateMachine& sm) {
        fsm::State& s = sm.AddState("Hanging");
        auto* a = s.AddAction<SendJoint2DBreakEvent>();
        a->sendEvent.name = "broke";
        a->logBreakForce = true;
        s.AddTransition("broke", "Fallen");
        sm.AddState("Fallen");
    });
    Step(20);
    EXPECT_EQ(m->ActiveStateName(), "Hanging");
    Take();
    body->mass = 2;
    Step();
    EXPECT_EQ(m->ActiveStateName(), "Fallen");
    const Lines lines = Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info: THIS JOUINT BREAK!!!");
    EXPECT_EQ(lines[1], "info: " + engine::FloatToText(glm::length(body->velocity)));
}

TEST_F(ObjectEventActionsTest, WithoutAJointTheEventGoesOnTheFirstFrame) {
    fsm::StateMachine* m = Machine(Make("Loose"), "Joint", [](fsm::StateMachine& sm) {
        fsm::State& s = sm.AddState("Hanging");
        s.AddAction<SendJoint2DBreakEvent>()->sendEvent.name = "broke";
        s.AddTransition("broke", "Fallen");
        sm.AddState("Fallen");
    });
    Take();
    Step();
    EXPECT_EQ(m->ActiveStateName(), "Fallen");
    EXPECT_EQ(Take(), Lines{});
}

}  // namespace
}  // namespace ardeno::statemachine
