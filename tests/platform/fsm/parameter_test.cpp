// Parameters: literals, bindings to variables, cleared and "none" states, the
// owner-or-object parameter.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/state_machine.h"

namespace fsm {
namespace {

// Reads its parameters each frame, as app actions do.
struct Reader : StateAction {
    IntParam count;
    StringParam label;
    AnyParam any;
    ArrayParam list{VariableType::String};
    OwnerDefault target;
    std::vector<int> seen;
    void OnUpdate() override { seen.push_back(count.Value()); }
};

class ParameterTest : public engine::testing::WorldFixture {
protected:
    void SetUp() override {
        world->GetSystem<ActionRegistry>()
            .Register<Reader>("Reader")
            .Param("count", &Reader::count)
            .Param("label", &Reader::label)
            .Param("any", &Reader::any)
            .Param("list", &Reader::list)
            .Param("target", &Reader::target);
    }
    Reader* reader = nullptr;
    StateMachine* Build(const std::function<void(Reader&)>& setup) {
        return Make("Owner")->AddComponentWith<StateMachine>([&](StateMachine& m) {
            m.AddVariable("n", VariableType::Int).Set(1);
            m.AddVariable("n", VariableType::String).Set(std::string("text n"));
            m.AddVariable("words", VariableType::Array, {}, VariableType::String).Resize(2);
            m.AddVariable("numbers", VariableType::Array, {}, VariableType::Int);
            reader = m.AddState("A").AddAction<Reader>();
            setup(*reader);
        });
    }
};

TEST_F(ParameterTest, ALiteralStaysAndABoundVariableChangedMidStateIsSeenOnTheNextRead) {
    StateMachine* m = Build([](Reader& r) {
        r.count.UseVariable("n");
        r.label = std::string("fixed");
    });
    Step();
    m->FindVariable("n", VariableType::Int)->Set(42);
    Step();
    EXPECT_EQ(reader->seen, (std::vector<int>{1, 42}));
    EXPECT_EQ(reader->label.Value(), "fixed");
    // Writing through a binding changes the variable.
    reader->count.SetValue(7);
    EXPECT_EQ(m->FindVariable("n", VariableType::Int)->GetAs<int>(), 7);
}

TEST_F(ParameterTest, BindingTakesAVariableOfTheParametersTypeOnly) {
    StateMachine* m = Build([](Reader& r) {
        r.label.UseVariable("n");       // the string "n", not the int "n" before it
        r.list.UseVariable("numbers");  // an int array cannot back a string-array parameter
    });
    EXPECT_EQ(reader->label.Value(), "text n");
    EXPECT_EQ(reader->list.MutableArray(), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error,
                       "FSM : A : Reader : parameter list: no variable named 'numbers' of a fitting type"));
    (void)m;
}

TEST_F(ParameterTest, ClearedReadsTheDefaultAndAnyTypeIsNoneWithoutAName) {
    Build([](Reader& r) {
        r.count = 5;
        r.count.Clear();
        r.any.UseVariable("");
    });
    EXPECT_FALSE(reader->count.HasValue());
    EXPECT_EQ(reader->count.Value(), 0);
    EXPECT_TRUE(reader->any.IsNone());
    EXPECT_EQ(reader->any.ToText(), "");
    EXPECT_EQ(reader->any.BoundVariable(), nullptr);

    AnyParam typed(VariableType::Int);
    typed.SetLiteral(3);
    EXPECT_FALSE(typed.IsNone());
    EXPECT_EQ(typed.IntLiteral(), 3);
    EXPECT_EQ(AnyParam(VariableType::Float).IntLiteral(), 0);
}

TEST_F(ParameterTest, AnAnyTypeParameterTakesItsVariablesTypes) {
    StateMachine* m = Build([](Reader& r) { r.any.UseVariable("words"); });
    EXPECT_EQ(reader->any.Type(), VariableType::Array);
    EXPECT_EQ(reader->any.ElementType(), VariableType::String);
    EXPECT_EQ(reader->any.BoundVariable(), m->FindVariable("words"));
}

TEST_F(ParameterTest, OwnerOrObjectNamesTheOwnerOrTheChosenObject) {
    engine::GameObject* other = Make("Other");
    Build([](Reader&) {});
    EXPECT_EQ(reader->target.Resolve(*reader), reader->Owner());
    reader->target.Specify(other);
    EXPECT_EQ(reader->target.Resolve(*reader), other);
    world->Destroy(other);
    Step();
    EXPECT_EQ(reader->target.Resolve(*reader), nullptr);
    reader->target.Clear();
    EXPECT_EQ(reader->target.Resolve(*reader), reader->Owner());
}

}  // namespace
}  // namespace fsm
