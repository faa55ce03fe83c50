// The global variable store: the manager, the companion actions, and every line
// they log when something does not fit.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/media/texture_2d.h"
#include "statemachine/global_array_actions.h"
#include "statemachine/global_variable_actions.h"
#include "statemachine/global_variable_manager.h"
#include "statemachine/set_global_values.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using fsm::ObjectType;
using fsm::VariableType;
using Lines = std::vector<std::string>;

class GlobalVariablesTest : public testing::ActionFixture {
protected:
    // "Globals" carries the store machine "Store" and, after it, the machine that
    // holds the manager.
    void MakeStore(const std::string& target = "Store", engine::GameObject* on = nullptr) {
        engine::GameObject* go = on ? on : Make("Globals");
        store = Machine(go, "Store", [&](fsm::StateMachine& m) {
            m.AddVariable("count", VariableType::Int).Set(5);
            m.AddVariable("speed", VariableType::Float).Set(1.5f);
            m.AddVariable("on", VariableType::Bool).Set(false);
            m.AddVariable("title", VariableType::String).Set(std::string("a"));
            m.AddVariable("tex", VariableType::Object, ObjectType::Of<engine::Texture>()).Set(fsm::ObjectRef(texA));
            fsm::Variable& words = m.AddVariable("words", VariableType::Array, {}, VariableType::String);
            words.Resize(2);
            words.SetAt(0, std::string("x"));
            words.SetAt(1, std::string("y"));
            m.AddVariable("textures", VariableType::Array, ObjectType::Of<engine::Texture>(), VariableType::Object);
        });
        managerMachine = Machine(go, "Manager", [&](fsm::StateMachine& m) {
            m.AddState("Idle").AddAction<GlobalVariableManager>()->targetFsmName = target;
        });
    }
    // Every store variable's text, to show that a failure changed nothing.
    std::string Snapshot() const {
        std::string out;
        for (const auto& v : store->Variables()) out += v->Name() + "=" + v->ToText() + ";";
        return out;
    }

public:
    std::shared_ptr<engine::Texture2D> texA = std::make_shared<engine::Texture2D>(2, 2);
    std::shared_ptr<engine::Texture2D> texB = std::make_shared<engine::Texture2D>(4, 4);
    fsm::StateMachine* store = nullptr;
    fsm::StateMachine* managerMachine = nullptr;
};

TEST_F(GlobalVariablesTest, CompanionActionsWriteAndReadTheStoreByName) {
    MakeStore();
    fsm::StateMachine* user = Machine(Make("User"), "User", [&](fsm::StateMachine& m) {
        m.AddVariable("gotTitle", VariableType::String);
        m.AddVariable("gotWords", VariableType::Array, {}, VariableType::String);
        fsm::State& s = m.AddState("Run");
        auto* i = s.AddAction<SetGlobalIntValue>();
        i->variableName = std::string("count");
        i->toIntValue = 9;
        auto* f = s.AddAction<SetGlobalFloatValue>();
        f->variableName = std::string("speed");
        f->toFloatValue = 0.25f;
        auto* b = s.AddAction<SetGlobalBoolValue>();
        b->variableName = std::string("on");
        b->toFsmBool = true;
        auto* t = s.AddAction<SetGlobalStringValue>();
        t->variableName = std::string("title");
        t->toStringValue = std::string("hello");
        auto* o = s.AddAction<SetGlobalObjectValue>();
        o->variableName = std::string("tex");
        o->toObjectValue.SetObjectType(ObjectType::Of<engine::Texture>());
        o->toObjectValue.SetValue(texB);
        auto* e = s.AddAction<SetGlobalArrayValue>();
        e->arrayName = std::string("words");
        e->setIndex = 1;
        e->setValue.SetType(VariableType::String);
        e->setValue.SetLiteral(std::string("z"));
        auto* g = s.AddAction<GetGlobalVariable>();
        g->variableName = std::string("title");
        g->storeValue.UseVariable("gotTitle");
        auto* ga = s.AddAction<GetGlobalArray>();
        ga->variableName = std::string("words");
        ga->storeArray.UseVariable("gotWords");
    });
    Take();
    Step();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(store->FindVariable("count")->GetAs<int>(), 9);
    EXPECT_EQ(store->FindVariable("speed")->GetAs<float>(), 0.25f);
    EXPECT_TRUE(store->FindVariable("on")->GetAs<bool>());
    EXPECT_EQ(store->FindVariable("tex")->GetAs<fsm::ObjectRef>().Get(), texB.get());
    EXPECT_EQ(store->FindVariable("words")->ToText(), "[x, z]");
    // The actions ran in order: the reads see the values written before them.
    EXPECT_EQ(user->FindVariable("gotTitle")->GetAs<std::string>(), "hello");
    EXPECT_EQ(user->FindVariable("gotWords")->ToText(), "[x, z]");
}

TEST_F(GlobalVariablesTest, SetGlobalVariableAndArraysReplaceWholeValues) {
    MakeStore();
    engine::GameObject* user = Make("User");
    OneAction<SetGlobalVariable>(user, [](SetGlobalVariable& a) {
        a.variableName = std::string("count");
        a.toValue.SetType(VariableType::Int);
        a.toValue.SetLiteral(42);
    });
    // Object arrays of different classes: only the element variable types count.
    auto* arr = OneAction<SetGlobalArray>(Make("User2"), [&](SetGlobalArray& a) {
        a.variableName = std::string("textures");
        a.toArray.SetElementType(VariableType::Object, ObjectType::Of<engine::Texture2D>());
    });
    arr->toArray.MutableArray()->Resize(2);
    arr->toArray.MutableArray()->SetAt(1, fsm::ObjectRef(texB));
    Take();
    Step();
    EXPECT_EQ(Take(), (Lines{"info: Do Set Var :: To Value : 42", "info: To Value Int Value : 42",
                             "info: Into Setting Var, Input Value::42"}));
    EXPECT_EQ(store->FindVariable("count")->GetAs<int>(), 42);
    const fsm::Variable* textures = store->FindVariable("textures");
    ASSERT_EQ(textures->Length(), 2);
    EXPECT_EQ(std::get<fsm::ObjectRef>(*textures->At(1)).Get(), texB.get());
}

struct FailureCase {
    const char* what;
    std::function<void(fsm::State&, GlobalVariablesTest&)> add;
    Lines expected;
};

TEST_F(GlobalVariablesTest, EveryFailureLogsItsLineAndChangesNothing) {
    MakeStore();
    const std::vector<FailureCase> cases = {
        {"int setter on a float-only name",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalIntValue>();
             a->variableName = std::string("speed");
             a->toIntValue = 3;
         },
         {"error: FSM Global Var not found: speed"}},
        {"names are case-sensitive",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalStringValue>();
             a->variableName = std::string("Title");
             a->toStringValue = std::string("b");
         },
         {"error: FSM Global Var not found: Title"}},
        {"float setter on a missing name",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalFloatValue>();
             a->variableName = std::string("count");
             a->toFloatValue = 2.0f;
         },
         {"error: FSM Global Var not found: count"}},
        {"bool setter on a missing name",
         [](fsm::State& s, GlobalVariablesTest&) { s.AddAction<SetGlobalBoolValue>()->variableName = std::string("off"); },
         {"error: FSM Global Var not found: off"}},
        {"object setter on a name that is no object",
         [](fsm::State& s, GlobalVariablesTest& t) {
             auto* a = s.AddAction<SetGlobalObjectValue>();
             a->variableName = std::string("title");
             a->toObjectValue.SetObjectType(ObjectType::Of<engine::Texture>());
             a->toObjectValue.SetValue(t.texB);
         },
         {"error: FSM Global Var not found: title"}},
        {"array setter on a name that is no array",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalArray>();
             a->variableName = std::string("title");
             a->toArray.SetElementType(VariableType::String);
         },
         {"error: FSM Global Var not found: title"}},
        {"object of a subclass type",
         [](fsm::State& s, GlobalVariablesTest& t) {
             auto* a = s.AddAction<SetGlobalObjectValue>();
             a->variableName = std::string("tex");
             a->toObjectValue.SetObjectType(ObjectType::Of<engine::Texture2D>());
             a->toObjectValue.SetValue(t.texB);
         },
         {"error: FSM Global Object type not match: engine::Texture2D vs engine::Texture"}},
        {"array of another element type",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalArray>();
             a->variableName = std::string("words");
             a->toArray.SetElementType(VariableType::Int);
         },
         {"error: Array Type not match!"}},
        {"array value on a missing array",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalArrayValue>();
             a->arrayName = std::string("count");
             a->setValue.SetType(VariableType::String);
         },
         {"error: Set Global Array Value Error: Array count Not Found"}},
        {"array value of another type",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalArrayValue>();
             a->arrayName = std::string("words");
             a->setValue.SetType(VariableType::Int);
         },
         {"error: Set Global Array Value Error: Type not match"}},
        {"array index equal to the length",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalArrayValue>();
             a->arrayName = std::string("words");
             a->setIndex = 2;
             a->setValue.SetType(VariableType::String);
             a->setValue.SetLiteral(std::string("q"));
         },
         {"error: Set Global Array Value Error: Index out of range"}},
        {"negative array index",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalArrayValue>();
             a->arrayName = std::string("words");
             a->setIndex = -1;
             a->setValue.SetType(VariableType::String);
             a->setValue.SetLiteral(std::string("q"));
         },
         {"error: Set Global Array Value Error: Index out of range"}},
        {"any-type set of a missing name",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalVariable>();
             a->variableName = std::string("nothing");
             a->toValue.SetType(VariableType::Int);
             a->toValue.SetLiteral(4);
         },
         {"info: Do Set Var :: To Value : 4", "info: To Value Int Value : 4",
          "error: FSM Global Var not found: nothing"}},
        {"bool value on an int global",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<SetGlobalVariable>();
             a->variableName = std::string("count");
             a->toValue.SetType(VariableType::Bool);
             a->toValue.SetLiteral(true);
         },
         {"info: Do Set Var :: To Value : True", "info: To Value Int Value : 0",
          "info: Into Setting Var, Input Value::True", "error: Value Type Not Match : count"}},
        {"any-type object of another class",
         [](fsm::State& s, GlobalVariablesTest& t) {
             auto* a = s.AddAction<SetGlobalVariable>();
             a->variableName = std::string("tex");
             a->toValue.SetType(VariableType::Object, ObjectType::Of<engine::Texture2D>());
             a->toValue.SetLiteral(fsm::ObjectRef(t.texB));
         },
         {"info: Do Set Var :: To Value : ", "info: To Value Int Value : 0",
          "info: Into Setting Var, Input Value::", "error: Variable Object Type Not Match : tex"}},
        {"get of a missing name",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<GetGlobalVariable>();
             a->variableName = std::string("nothing");
             a->storeValue.UseVariable("local");
         },
         {"error: FSM Global Var not found: nothing", "error: FSM Global Variable not found: nothing"}},
        {"get into another type",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<GetGlobalVariable>();
             a->variableName = std::string("speed");
             a->storeValue.UseVariable("local");
         },
         {"error: Value Type Not Match : speed / speed"}},
        {"get into another object type",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<GetGlobalVariable>();
             a->variableName = std::string("tex");
             a->storeValue.UseVariable("localTex");
         },
         {"error: Var Object Type Not Match : tex / tex"}},
        {"store parameter not set",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<GetGlobalVariable>();
             a->variableName = std::string("count");
             a->storeValue.UseVariable("");
         },
         {"error: Store Variable Not Set"}},
        {"get of a missing array",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<GetGlobalArray>();
             a->variableName = std::string("count");
             a->storeArray.UseVariable("localWords");
         },
         {"error: FSM Global Array not found: count", "error: User : Run : GetGlobalArray : FSM Global Variable not found: count"}},
        {"get of an array into another element type",
         [](fsm::State& s, GlobalVariablesTest&) {
             auto* a = s.AddAction<GetGlobalArray>();
             a->variableName = std::string("textures");
             a->storeArray.UseVariable("localWords");
         },
         {"error: User : Run : GetGlobalArray : Array Element Type Not Match : textures / textures"}},
        {"array store parameter not set",
         [](fsm::State& s, GlobalVariablesTest&) {
             s.AddAction<GetGlobalArray>()->variableName = std::string("words");
         },
         {"error: User : Run : GetGlobalArray : Store Variable Not Set"}},
    };
    int n = 0;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Snapshot();
        fsm::StateMachine* user = Machine(Make("User" + std::to_string(n++)), "User", [&](fsm::StateMachine& m) {
            m.AddVariable("local", VariableType::Int).Set(-1);
            m.AddVariable("localTex", VariableType::Object, ObjectType::Of<engine::Texture2D>());
            m.AddVariable("localWords", VariableType::Array, {}, VariableType::String);
            c.add(m.AddState("Run"), *this);
        });
        Take();
        Step();
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(user->FindVariable("local")->GetAs<int>(), -1);
        EXPECT_EQ(user->FindVariable("localWords")->Length(), 0);
    }
}

TEST_F(GlobalVariablesTest, TheFirstManagerServesAndALaterOneLogsOnce) {
    MakeStore();
    engine::GameObject* other = Make("OtherGlobals");
    Take();
    fsm::StateMachine* otherStore = nullptr;
    Machine(other, "Store", [&](fsm::StateMachine& m) {
        m.AddVariable("count", VariableType::Int).Set(100);
        otherStore = &m;
        m.AddState("Idle").AddAction<GlobalVariableManager>()->targetFsmName = std::string("Store");
    });
    EXPECT_EQ(Take(), Lines{"error: Already has a GlobalVariablesManager, can only have one"});
    OneAction<SetGlobalIntValue>(Make("User"), [](SetGlobalIntValue& a) {
        a.variableName = std::string("count");
        a.toIntValue = 8;
    });
    Step(3);
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(store->FindVariable("count")->GetAs<int>(), 8);
    EXPECT_EQ(otherStore->FindVariable("count")->GetAs<int>(), 100);
}

TEST_F(GlobalVariablesTest, WithoutAManagerEveryRunLogsThatItIsMissing) {
    OneAction<SetGlobalIntValue>(Make("Repeat"), [](SetGlobalIntValue& a) {
        a.variableName = std::string("count");
        a.everyFrame = true;
    });
    // With the store parameter not set, the manager is not even looked for.
    OneAction<GetGlobalVariable>(Make("Get"), [](GetGlobalVariable& a) { a.storeValue.UseVariable(""); });
    OneAction<GetGlobalArray>(Make("GetArray"), [](GetGlobalArray& a) { a.storeArray.UseVariable("list"); },
                              [](fsm::StateMachine& m) { m.AddVariable("list", VariableType::Array, {}, VariableType::Int); });
    Take();
    Step();
    // Entering runs the work, and the same frame's per-frame step runs it again.
    EXPECT_EQ(Take(), (Lines{"error: FSM Global Variable Manager not found", "error: Store Variable Not Set",
                             "error: User : Run : GetGlobalArray : FSM Global Variable Manager not found",
                             "error: FSM Global Variable Manager not found"}));
    Step(2);
    EXPECT_EQ(Take(), (Lines{"error: FSM Global Variable Manager not found", "error: FSM Global Variable Manager not found"}));
}

TEST_F(GlobalVariablesTest, AnEmptyTargetNameTakesTheOwnersFirstMachine) {
    engine::GameObject* go = Make("Globals");
    fsm::StateMachine* own = Machine(go, "Main", [](fsm::StateMachine& m) {
        m.AddVariable("count", VariableType::Int);
        m.AddState("Idle").AddAction<GlobalVariableManager>();
    });
    Machine(go, "Second", [](fsm::StateMachine& m) { m.AddVariable("count", VariableType::Int); });
    ASSERT_NE(GlobalVariableManager::Instance(), nullptr);
    EXPECT_EQ(GlobalVariableManager::Instance()->Store(), own);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(GlobalVariablesTest, AStoreThatIsGoneIsReportedAndNeverRead) {
    MakeStore();
    Step();
    world->Destroy(store);
    Step();
    fsm::StateMachine* user = nullptr;
    OneAction<GetGlobalVariable>(Make("User"), [](GetGlobalVariable& a) {
        a.variableName = std::string("count");
        a.storeValue.UseVariable("local");
    }, [&](fsm::StateMachine& m) {
        m.AddVariable("local", VariableType::Int).Set(-1);
        user = &m;
    });
    OneAction<SetGlobalIntValue>(Make("Setter"), [](SetGlobalIntValue& a) {
        a.variableName = std::string("count");
        a.toIntValue = 1;
    });
    Take();
    Step();
    EXPECT_EQ(Take(), (Lines{"error: User : Run : GetGlobalVariable : FSM Global Variable store is gone",
                             "error: User : Run : SetGlobalIntValue : FSM Global Variable store is gone"}));
    EXPECT_EQ(user->FindVariable("local")->GetAs<int>(), -1);

    // Once the manager itself has gone with its object, the slot is free again.
    world->Destroy(managerMachine->GetGameObject());
    Step();
    EXPECT_EQ(GlobalVariableManager::Instance(), nullptr);
    MakeStore("Store", Make("NewGlobals"));
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(GlobalVariableManager::Instance()->Store(), store);
}

}  // namespace
}  // namespace ardeno::statemachine
