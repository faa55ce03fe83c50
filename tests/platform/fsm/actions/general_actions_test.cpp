// The layer's own actions: Wait, SendEvent, ActivateGameObject, SetVariable,
// CallOperation and SetProperty.
#include <gtest/gtest.h>

#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/fsm/actions/activate_game_object.h"
#include "platform/fsm/actions/call_operation.h"
#include "platform/fsm/actions/send_event.h"
#include "platform/fsm/actions/set_property.h"
#include "platform/fsm/actions/set_variable.h"
#include "platform/fsm/state_machine.h"
#include "platform/fsm/actions/wait.h"

namespace fsm {
namespace {

struct Counter : engine::Component {
    int total = 0;
    std::string lastGreeting;
    engine::GameObject* lastGreeted = nullptr;
    int Add(int amount) { return total += amount; }
    void Greet(std::string word, engine::Ref<engine::GameObject> who) {
        lastGreeted = who.Get();
        lastGreeting = word + " " + (who ? who->Name() : std::string("nobody"));
    }
};
struct LoudCounter : Counter {};

class GeneralActionsTest : public engine::testing::WorldFixture {
protected:
    StateMachine* Machine(engine::GameObject* go, const std::function<void(StateMachine&)>& build) {
        return go->AddComponentWith<StateMachine>(build);
    }
};

TEST_F(GeneralActionsTest, WaitFinishesOnceItsTimeHasPassedAndSendsItsEvent) {
    frameTime = 0.25f;
    StateMachine* m = Machine(Make("Timer"), [](StateMachine& fsm) {
        fsm.AddVariable("delay", VariableType::Float).Set(0.5f);
        State& w = fsm.AddState("Waiting");
        Wait* wait = w.AddAction<Wait>();
        wait->time.UseVariable("delay");
        wait->finishEvent.name = "ring";
        w.AddTransition("ring", "Rang");
        w.AddTransition(kFinishedEvent, "Wrong");
        State& z = fsm.AddState("Zero");
        z.AddAction<Wait>()->time = 0.0f;
        z.AddTransition(kFinishedEvent, "Rang");
        fsm.AddState("Rang").AddTransition("again", "Zero");
        fsm.AddState("Wrong");
    });
    Step();  // 0.25 s
    EXPECT_EQ(m->ActiveStateName(), "Waiting");
    Step();  // 0.5 s
    EXPECT_EQ(m->ActiveStateName(), "Rang");
    m->SendEvent("again");  // a wait of 0 finishes on entering
    EXPECT_EQ(m->ActiveStateName(), "Rang");
}

TEST_F(GeneralActionsTest, SendEventReachesAnotherObjectOrItsOwnMachine) {
    engine::GameObject* receiverObject = Make("Receiver");
    StateMachine* receiver = Machine(receiverObject, [](StateMachine& fsm) {
        fsm.AddState("Idle").AddTransition("ping", "Pinged");
        fsm.AddState("Pinged");
    });
    StateMachine* sender = Machine(Make("Sender"), [&](StateMachine& fsm) {
        State& a = fsm.AddState("A");
        SendEvent* out = a.AddAction<SendEvent>();
        out->toSelf = false;
        out->gameObject = receiverObject;
        out->eventName = std::string("ping");
        a.AddTransition("go", "B");
        State& b = fsm.AddState("B");
        b.AddAction<SendEvent>()->eventName = std::string("self");
        b.AddTransition("self", "C");
        fsm.AddState("C");
    });
    Step();
    EXPECT_EQ(receiver->ActiveStateName(), "Pinged");
    sender->SendEvent("go");
    EXPECT_EQ(sender->ActiveStateName(), "C");
}

TEST_F(GeneralActionsTest, ActivateGameObjectSetsTheFlagAndCanSetItBackOnExit) {
    engine::GameObject* panel = Make("Panel");
    StateMachine* m = Machine(Make("Ui"), [&](StateMachine& fsm) {
        State& a = fsm.AddState("Hide");
        ActivateGameObject* hide = a.AddAction<ActivateGameObject>();
        hide->gameObject.Specify(panel);
        hide->activate = false;
        hide->resetOnExit = true;
        a.AddTransition("done", "B");
        fsm.AddState("B");
    });
    Step();
    EXPECT_FALSE(panel->ActiveSelf());
    m->SendEvent("done");
    EXPECT_TRUE(panel->ActiveSelf());
}

TEST_F(GeneralActionsTest, SetVariableCopiesMatchingValuesAndReportsAMismatch) {
    StateMachine* m = Machine(Make("Vars"), [](StateMachine& fsm) {
        fsm.AddVariable("score", VariableType::Int);
        fsm.AddVariable("best", VariableType::Int).Set(12);
        fsm.AddVariable("a", VariableType::Array, {}, VariableType::String).Resize(2);
        fsm.AddVariable("b", VariableType::Array, {}, VariableType::String);
        fsm.fsmName = "Vars";
        State& s = fsm.AddState("Set");
        SetVariable* fromVar = s.AddAction<SetVariable>();
        fromVar->variable.UseVariable("score");
        fromVar->value.UseVariable("best");
        SetVariable* arrays = s.AddAction<SetVariable>();
        arrays->variable.UseVariable("b");
        arrays->value.UseVariable("a");
        SetVariable* wrong = s.AddAction<SetVariable>();
        wrong->variable.UseVariable("score");
        wrong->value.SetType(VariableType::Bool);
        wrong->value.SetLiteral(true);
    });
    Step();
    EXPECT_EQ(m->FindVariable("score")->GetAs<int>(), 12);
    EXPECT_EQ(m->FindVariable("b")->Length(), 2);
    EXPECT_TRUE(Logged(engine::LogLevel::Error,
                       "Vars : Set : SetVariable : cannot set the int variable score to a bool value"));
}

class CallOperationTest : public GeneralActionsTest {
protected:
    void SetUp() override {
        world->Types()
            .Register<Counter>("Counter")
            .Operation("Add", &Counter::Add)
            .Operation("Greet", &Counter::Greet);
        world->Types().Register<LoudCounter>("LoudCounter");
    }
    CallOperation* call = nullptr;
    StateMachine* Caller(engine::GameObject* target, const std::string& type, const std::string& op,
                         const std::function<void(CallOperation&)>& setup) {
        return Machine(Make("Caller"), [&](StateMachine& fsm) {
            fsm.fsmName = "Wiring";
            fsm.AddVariable("amount", VariableType::Int).Set(5);
            fsm.AddVariable("result", VariableType::Int);
            fsm.AddVariable("friend", VariableType::GameObject);
            call = fsm.AddState("Call").AddAction<CallOperation>();
            call->gameObject.Specify(target);
            call->behaviour = type;
            call->methodName = op;
            setup(*call);
        });
    }
};

TEST_F(CallOperationTest, CallsARegisteredComponentWithVariableArgumentsAndStoresTheResult) {
    engine::GameObject* target = Make("Target");
    auto* counter = target->AddComponent<Counter>();
    counter->total = 10;
    StateMachine* m = Caller(target, "Counter", "Add", [](CallOperation& c) {
        c.parameters.resize(1);
        c.parameters[0].UseVariable("amount");
        c.storeResult.UseVariable("result");
    });
    Step();
    EXPECT_EQ(counter->total, 15);
    EXPECT_EQ(m->FindVariable("result")->GetAs<int>(), 15);
}

TEST_F(CallOperationTest, PassesObjectsExactlyEvenWhenNamesRepeat) {
    engine::GameObject* target = Make("Target");
    auto* counter = target->AddComponent<Counter>();
    Make("Twin");
    engine::GameObject* second = Make("Twin");
    second->tag = "second";
    StateMachine* m = Caller(target, "Counter", "Greet", [](CallOperation& c) {
        c.parameters.resize(2);
        c.parameters[0].SetType(VariableType::String);
        c.parameters[0].SetLiteral(std::string("hello"));
        c.parameters[1].UseVariable("friend");
    });
    m->FindVariable("friend")->Set(ObjectRef(second));
    Step();
    EXPECT_EQ(counter->lastGreeting, "hello Twin");
    EXPECT_EQ(counter->lastGreeted, second);
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

TEST_F(CallOperationTest, ReportsWhatItCannotReach) {
    struct Case {
        std::string type, op;
        int component;  // 0 none, 1 Counter, 2 LoudCounter
        const char* error;
    } cases[] = {
        {"Counter", "Nope", 1, "Wiring : Call : CallOperation : Counter has no operation Nope"},
        {"Ghost", "Add", 1, "Wiring : Call : CallOperation : unknown component type Ghost"},
        {"Counter", "Add", 0, "Wiring : Call : CallOperation : object Target has no Counter"},
        // A subclass is not the registered type.
        {"Counter", "Add", 2, "Wiring : Call : CallOperation : object Target has no Counter"},
    };
    for (const auto& c : cases) {
        log->Clear();
        engine::GameObject* target = Make("Target");
        if (c.component == 1) target->AddComponent<Counter>();
        if (c.component == 2) target->AddComponent<LoudCounter>();
        Caller(target, c.type, c.op, [](CallOperation& call) {
            call.parameters.resize(1);
            call.parameters[0].SetType(VariableType::Int);
            call.parameters[0].SetLiteral(1);
        });
        Step();
        EXPECT_TRUE(Logged(engine::LogLevel::Error, c.error)) << c.error;
    }
}

struct Lamp : engine::Component {
    bool lit = false;
    int validated = 0;
    void OnValidate() override { ++validated; }
};

class SetPropertyTest : public GeneralActionsTest {
protected:
    void SetUp() override { world->Types().Register<Lamp>("Lamp").Field("lit", &Lamp::lit); }
    // A switch: "toggle" goes back and forth between Off and On, each setting lit.
    StateMachine* Switch(engine::GameObject* target, const std::string& type, const std::string& field) {
        return Machine(Make("Switch"), [&](StateMachine& fsm) {
            fsm.fsmName = "Switch";
            fsm.AddVariable("on", VariableType::Bool).Set(true);
            for (const bool on : {false, true}) {
                State& s = fsm.AddState(on ? "On" : "Off");
                auto* set = s.AddAction<SetProperty>();
                set->gameObject.Specify(target);
                set->behaviour = type;
                set->property = field;
                if (on) {
                    set->value.UseVariable("on");
                } else {
                    set->value.SetType(VariableType::Bool);
                    set->value.SetLiteral(false);
                }
                s.AddTransition("toggle", on ? "Off" : "On");
            }
        });
    }
};

TEST_F(SetPropertyTest, SetsARegisteredFieldFromALiteralOrAVariableEachTimeItsStateIsEntered) {
    engine::GameObject* target = Make("Lamp");
    auto* lamp = target->AddComponent<Lamp>();
    lamp->lit = true;
    StateMachine* m = Switch(target, "Lamp", "lit");
    Step();
    EXPECT_FALSE(lamp->lit);
    for (const bool expected : {true, false, true}) {
        m->SendEvent("toggle");
        Step();
        EXPECT_EQ(lamp->lit, expected);
    }
    EXPECT_EQ(lamp->validated, 4);  // a live component hears each change
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

TEST_F(SetPropertyTest, ReportsWhatItCannotReachOrSet) {
    struct Case {
        std::string type, field;
        bool withLamp;
        const char* error;
    } cases[] = {
        {"Lamp", "colour", true, "Switch : Off : SetProperty : Lamp has no field colour"},
        {"Ghost", "lit", true, "Switch : Off : SetProperty : unknown component type Ghost"},
        {"Lamp", "lit", false, "Switch : Off : SetProperty : object Target has no Lamp"},
    };
    for (const auto& c : cases) {
        log->Clear();
        engine::GameObject* target = Make("Target");
        if (c.withLamp) target->AddComponent<Lamp>();
        Switch(target, c.type, c.field);
        Step();
        EXPECT_TRUE(Logged(engine::LogLevel::Error, c.error)) << c.error;
    }
}

}  // namespace
}  // namespace fsm
