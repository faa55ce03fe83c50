// The computing actions: minimum, maximum, the wrapping counter and text to number.
#include <gtest/gtest.h>

#include "statemachine/convert_string_to_float.h"
#include "statemachine/int_remainder.h"
#include "statemachine/min_max_actions.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using fsm::VariableType;
using Lines = std::vector<std::string>;

// Each test builds a machine whose state "Run" holds the computing actions, steps whole frames and
// then reads results back from the machine's variables. The table-driven tests build a fresh
// machine per case, so no value carries over from one row to the next. Log lines are emptied
// before the step and read after it, which ties each message to the action under test. A single
// action that finishes, even after refusing its input, must leave the machine in "Done".
class ArithmeticActionsTest : public testing::ActionFixture {};

// The row 4 + 1 with maximum 5 gives 5 % 5 = 0, while 0 - 1 stays at -1 because the remainder is
// not shifted into the range from 0 to the maximum. A maximum of zero or less is refused, and the
// variable then keeps its start value of 3.
TEST_F(ArithmeticActionsTest, IntRemainderTakesTheSignOfTheSum) {
    struct Case {
        int start, add, max;
        int expected;
        bool refused;
    } cases[] = {
        {4, 1, 5, 0, false},    // wraps below the maximum
        {0, -1, 5, -1, false},  // not 4: the remainder keeps the sum's sign
        {-8, 1, 5, -2, false},  // -7 remainder 5
        {2, 1, 5, 3, false},
        {2147483647, 1, 10, 8, false},  // 2147483648 remainder 10, without overflow
        {3, 1, 0, 3, true},
        {3, 1, -4, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.add) + " % " + std::to_string(c.max));
        // Filled in by the set-up callback below, since the variable has to be read through the
        // machine after the step.
        fsm::StateMachine* m = nullptr;
        OneAction<IntRemainder>(Make("Counter"), [&](IntRemainder& a) {
            a.intVariable.UseVariable("n");
            a.add = c.add;
            a.maxValueRemainder = c.max;
        }, [&](fsm::StateMachine& sm) {
            sm.AddVariable("n", VariableType::Int).Set(c.start);
            m = &sm;
        });
        // Empties the log, so the later comparison sees just what this step wrote.
        Take();
        Step();
        EXPECT_EQ(m->FindVariable("n")->GetAs<int>(), c.expected);
        // A refusal is one error line, and an accepted case must log nothing at all.
        EXPECT_EQ(Take(), c.refused ? Lines{"error: User : Run : IntRemainder : Remainder Value should be greater than 0 !"}
                                    : Lines{});
        // Refused cases end here too: a bad maximum does not hold the machine in "Run".
        EXPECT_EQ(m->ActiveStateName(), "Done");
    }
}

// The variable is added without a value and counts up from 0, with results running 1, 2, 0, 1 for
// a maximum of 3.
TEST_F(ArithmeticActionsTest, AnEveryFrameCounterStepsEachFrameAndNeverFinishes) {
    fsm::StateMachine* m = nullptr;
    OneAction<IntRemainder>(Make("Counter"), [](IntRemainder& a) {
        a.intVariable.UseVariable("n");
        a.add = 1;
        a.maxValueRemainder = 3;
        a.everyFrame = true;
    }, [&](fsm::StateMachine& sm) { m = &sm; sm.AddVariable("n", VariableType::Int); });
    Step();  // entering and the same frame's step
    // Two additions have happened after one frame: 0 + 1 = 1 on entering, then 1 + 1 = 2 in the
    // update.
    EXPECT_EQ(m->FindVariable("n")->GetAs<int>(), 2);
    // Two more frames give (2 + 1) % 3 = 0 and then 0 + 1 = 1, so the wrap happens in the middle
    // of this call.
    Step(2);
    EXPECT_EQ(m->FindVariable("n")->GetAs<int>(), 1);
    EXPECT_EQ(m->ActiveStateName(), "Run");
}

// One input is bound to variable "a" and the other is a constant, so changing "a" between frames
// shows whether the actions read their inputs again.
TEST_F(ArithmeticActionsTest, MinimumAndMaximumFollowTheirInputs) {
    fsm::StateMachine* m = Machine(Make("Maths"), "Maths", [](fsm::StateMachine& sm) {
        sm.AddVariable("a", VariableType::Float).Set(-2.5f);
        sm.AddVariable("max", VariableType::Float);
        sm.AddVariable("min", VariableType::Float);
        sm.AddVariable("imin", VariableType::Int);
        fsm::State& s = sm.AddState("Run");
        auto* hi = s.AddAction<FloatMax>();
        hi->floatA.UseVariable("a");
        hi->floatB = 1.0f;
        hi->storeFloat.UseVariable("max");
        hi->everyFrame = true;
        auto* lo = s.AddAction<FloatMin>();
        lo->floatA.UseVariable("a");
        lo->floatB = 1.0f;
        lo->storeFloat.UseVariable("min");
        lo->everyFrame = true;
        // This one is left without everyFrame and has two constant inputs, so its single result of
        // -3 is enough to check.
        auto* ilo = s.AddAction<IntMin>();
        ilo->intA = 7;
        ilo->intB = -3;
        ilo->storeInt.UseVariable("imin");
    });
    Step();
    EXPECT_EQ(m->FindVariable("max")->GetAs<float>(), 1.0f);
    EXPECT_EQ(m->FindVariable("min")->GetAs<float>(), -2.5f);
    EXPECT_EQ(m->FindVariable("imin")->GetAs<int>(), -3);
    // With "a" at 4 the two results swap sources: the maximum now comes from the variable and the
    // minimum from the constant 1.
    m->FindVariable("a")->Set(4.0f);
    Step();
    EXPECT_EQ(m->FindVariable("max")->GetAs<float>(), 4.0f);
    EXPECT_EQ(m->FindVariable("min")->GetAs<float>(), 1.0f);
}

// Surrounding spaces, a leading plus and an exponent are accepted. A decimal comma, trailing
// letters, a doubled sign, "nan" and a value too large for a float such as 1e99 are refused.
TEST_F(ArithmeticActionsTest, ConvertStringToFloatParsesNumbersAndRefusesOtherTexts) {
    struct Case {
        const char* text;
        float expected;  // the variable starts at 99
        bool refused;
    } cases[] = {
        {"3.25", 3.25f, false}, {" -0.5 ", -0.5f, false}, {"+12", 12.0f, false}, {"1e3", 1000.0f, false},
        {"", 99, true},         {"abc", 99, true},         {"1,5", 99, true},    {"2.5x", 99, true},
        {"++1", 99, true},      {"nan", 99, true},         {"1e99", 99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fsm::StateMachine* m = nullptr;
        OneAction<ConvertStringToFloat>(Make("Parse"), [&](ConvertStringToFloat& a) {
            a.stringVariable = std::string(c.text);
            a.floatVariable.UseVariable("f");
        }, [&](fsm::StateMachine& sm) {
            // 99 is not the value of any accepted row, so finding it afterwards proves that a
            // refused text wrote nothing.
            sm.AddVariable("f", VariableType::Float).Set(99.0f);
            m = &sm;
        });
        Take();
        Step();
        EXPECT_EQ(m->FindVariable("f")->GetAs<float>(), c.expected);
        // The message quotes the text exactly as it was given, which is why the expected line is
        // built from the case.
        EXPECT_EQ(Take(), c.refused ? Lines{std::string("error: User : Run : ConvertStringToFloat : '") + c.text +
                                            "' is not a number"}
                                    : Lines{});
        EXPECT_EQ(m->ActiveStateName(), "Done");
    }
}

}  // namespace
}  // namespace ardeno::statemachine
