// The event bridges: animation events, object hand-over and delayed events.
#include <gtest/gtest.h>

#include "statemachine/animation_send_fsm_event.h"
#include "statemachine/assign_fsm_game_object.h"
#include "statemachine/fsm_event_countdown_trigger.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using Lines = std::vector<std::string>;

// The tests attach bridge components to objects, trigger them by direct calls or by letting time
// pass, and read the effect on a receiving machine. Events are counted by the receiver's active
// state, which advances by one for each "ping", so lost and doubled events both show. The order of
// calls matters: components do their own look-up in their first frame, so most tests step once
// before using them. Failures are checked through the log, emptied beforehand.
class EventBridgesTest : public testing::ActionFixture {
protected:
    // A machine whose active state names how many "ping" events it has received.
    fsm::StateMachine* Counter(engine::GameObject* go, const std::string& name = "Counter") {
        return Machine(go, name, [](fsm::StateMachine& m) {
            // Each state leads to the next, and S3 points to S4, which is added after the loop. S4
            // has no way out, so the count stops at four.
            for (int i = 0; i < 4; ++i) m.AddState("S" + std::to_string(i)).AddTransition("ping", "S" + std::to_string(i + 1));
            m.AddState("S4");
        });
    }
};

// One component is given a machine and the other has to find the one on its own object. They share
// that object, so the differing counts prove that each sends to its own target.
TEST_F(EventBridgesTest, AnimationEventsReachTheSetMachineOrTheOwnOneAfterTheFirstFrame) {
    engine::GameObject* self = Make("Animated");
    fsm::StateMachine* own = Counter(self);
    fsm::StateMachine* elsewhere = Counter(Make("Elsewhere"));
    // The target is set during creation, before the component's first frame, so the search for an
    // own machine does not replace it.
    auto* toOther = self->AddComponentWith<AnimationSendFSMEvent>([&](AnimationSendFSMEvent& a) { a.targetFSM = elsewhere; });
    auto* toOwn = self->AddComponent<AnimationSendFSMEvent>();
    Take();
    // Before the first frame nothing has been looked up yet.
    toOwn->SendFSMEvent("ping");
    EXPECT_EQ(Take(), Lines{"error: No state machine detected on Animated"});
    Step();
    toOther->SendFSMEvent("ping");
    toOwn->SendFSMEvent("ping");
    toOwn->SendFSMEvent("ping");
    EXPECT_EQ(elsewhere->ActiveStateName(), "S1");
    EXPECT_EQ(own->ActiveStateName(), "S2");

    // This object has no machine at all. Both calls must report it, so the error is not limited to
    // the first attempt.
    auto* lonely = Make("Lonely")->AddComponent<AnimationSendFSMEvent>();
    Step();
    Take();
    lonely->SendFSMEvent("ping");
    lonely->SendFSMEvent("ping");
    EXPECT_EQ(Take(), (Lines{"error: No state machine detected on Lonely", "error: No state machine detected on Lonely"}));
}

// The hand-over needs an object, a machine and a variable with exactly the right name and type. A
// missing object is accepted in silence, while the other failures give one warning each.
TEST_F(EventBridgesTest, AssignFSMGameObjectHandsTheObjectOverOnceOrWarns) {
    engine::GameObject* chosen = Make("Chosen");
    auto machineWith = [&](engine::GameObject* go) {
        return Machine(go, "Vars", [](fsm::StateMachine& m) {
            // A variable that exists but holds another type, which separates the wrong-type case
            // from an unknown name.
            m.AddVariable("count", fsm::VariableType::Int);
            m.AddVariable("target", fsm::VariableType::GameObject);
            m.AddState("Idle");
        });
    };
    struct Case {
        const char* what;
        const char* variable;
        bool withMachine;
        bool withObject;
        bool assigned;
        Lines expected;
    };
    const Case cases[] = {
        {"assigned", "target", true, true, true, {}},
        {"no object: silent", "target", true, false, false, {}},
        {"name of another type", "count", true, true, false,
         {"warning: AssignFSMGameObject on Host: Vars has no scene-object variable 'count'"}},
        {"names are exact", "Target", true, true, false,
         {"warning: AssignFSMGameObject on Host: Vars has no scene-object variable 'Target'"}},
        {"no machine", "target", false, true, false,
         {"warning: AssignFSMGameObject on Host: no state machine to assign Chosen to"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* host = Make("Host");
        fsm::StateMachine* m = c.withMachine ? machineWith(host) : nullptr;
        host->AddComponentWith<AssignFSMGameObject>([&](AssignFSMGameObject& a) {
            a.variableName = c.variable;
            if (c.withObject) a.objectToAssign = chosen;
        });
        Take();
        // The assignment happens in the component's first frame, with no call from the test.
        Step();
        EXPECT_EQ(Take(), c.expected);
        if (m) {
            // In the failing cases the object variable must still be empty, so a wrong name does
            // not end up in the nearest fitting variable.
            EXPECT_EQ(m->FindVariable("target")->GetAs<fsm::ObjectRef>().Get(), c.assigned ? chosen : nullptr);
        }
        // Hosts share one name, so the old one is removed and a frame is run before the next case
        // makes its own.
        world->Destroy(host);
        Step();
    }
}

// With frames of 0.25 s and a time of 1 s the event is due on the fourth frame after the call,
// counting the frame between the two calls.
TEST_F(EventBridgesTest, ACountdownSendsOneEventAfterItsTimeAndRemovesItself) {
    frameTime = 0.25f;
    engine::GameObject* host = Make("Host");
    fsm::StateMachine* m = Counter(host);
    auto* trigger = host->AddComponentWith<FsmEventCountdownTrigger>([&](FsmEventCountdownTrigger& t) {
        t.targetFsm = m;
        t.eventName = "ping";
        t.time = 1.0f;
    });
    // The component removes itself, so the raw pointer must not be used after that. This reference
    // can still be asked whether the component exists.
    engine::Ref<FsmEventCountdownTrigger> ref(trigger);
    Step();
    trigger->StartCountdown();
    Step();  // 0.25 s after the call
    // If this call restarted the wait, the event would come at 1.25 s, and the check for S1 below
    // would fail.
    trigger->StartCountdown();  // during the wait: nothing new
    Step(2);
    EXPECT_EQ(m->ActiveStateName(), "S0");
    Step();  // 1 s after the first call
    EXPECT_EQ(m->ActiveStateName(), "S1");
    EXPECT_FALSE(ref);
    // The component goes, but its object stays.
    EXPECT_TRUE(host->IsAlive());
    // Two more seconds without a second event show that the extra call was dropped, not queued.
    Step(8);
    EXPECT_EQ(m->ActiveStateName(), "S1");
}

// Even with no time to wait, the sender's code finishes before the receiver changes state.
// Executed is already true at that point, so it means started and not sent.
TEST_F(EventBridgesTest, AZeroCountdownSendsOnTheRoutinesNextStepNeverInsideTheCall) {
    engine::GameObject* host = Make("Host");
    fsm::StateMachine* m = Counter(host);
    auto* trigger = host->AddComponentWith<FsmEventCountdownTrigger>([&](FsmEventCountdownTrigger& t) {
        t.targetFsm = m;
        t.eventName = "ping";
        t.time = 0;
    });
    Step();
    trigger->StartCountdown();
    EXPECT_TRUE(trigger->Executed());
    EXPECT_EQ(m->ActiveStateName(), "S0");
    Step();
    EXPECT_EQ(m->ActiveStateName(), "S1");
}

// The missing target is noticed when the time is up, not when the countdown starts, and the
// component is removed as it would be after a successful send.
TEST_F(EventBridgesTest, ACountdownWithoutTargetWarnsAndIsStillRemoved) {
    engine::GameObject* host = Make("Host");
    auto* trigger = host->AddComponentWith<FsmEventCountdownTrigger>([](FsmEventCountdownTrigger& t) {
        t.eventName = "ping";
        t.time = 0.1f;
    });
    engine::Ref<FsmEventCountdownTrigger> ref(trigger);
    Step();
    trigger->StartCountdown();
    // Emptied after StartCountdown, so the warning below must come from the moment of sending.
    Take();
    StepSeconds(0.2f);
    EXPECT_EQ(Take(), Lines{"warning: FsmEventCountdownTrigger on Host: no state machine to send 'ping' to"});
    EXPECT_FALSE(ref);
}

// The receiver is on a separate object and stays active throughout. If it shared the host, an
// unchanged S0 could simply mean that the receiver was switched off.
TEST_F(EventBridgesTest, ADeactivatedCountdownNeverSendsAndNeverStartsAgain) {
    engine::GameObject* host = Make("Host");
    fsm::StateMachine* m = Counter(Make("Receiver"));
    auto* trigger = host->AddComponentWith<FsmEventCountdownTrigger>([&](FsmEventCountdownTrigger& t) {
        t.targetFsm = m;
        t.eventName = "ping";
        t.time = 0.1f;
    });
    Step();
    trigger->StartCountdown();
    // Deactivating the object stops the waiting routine, and activating it again does not bring
    // the routine back.
    host->SetActive(false);
    StepSeconds(0.5f);
    host->SetActive(true);
    // The component still counts as executed, so this second call does nothing although no event
    // was ever sent.
    trigger->StartCountdown();
    StepSeconds(0.5f);
    EXPECT_EQ(m->ActiveStateName(), "S0");
}

}  // namespace
}  // namespace ardeno::statemachine
