// The type effect: its frame table, UTF-16 cuts, time 0, and bound values that
// change during the effect.
#include <gtest/gtest.h>

#include "platform/engine/ui/text_mesh.h"
#include "statemachine/lazy_text_type_effect.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using Lines = std::vector<std::string>;

class TextTypeEffectTest : public testing::ActionFixture {
protected:
    engine::TextMesh* text = nullptr;
    fsm::StateMachine* Effect(const std::function<void(LazyTextTypeEffect&)>& init,
                              const std::function<void(fsm::StateMachine&)>& vars = {}) {
        engine::GameObject* go = Make("Caption");
        text = go->AddComponent<engine::TextMesh>();
        text->SetText("before");
        return OneAction<LazyTextTypeEffect>(go, init, vars)->Fsm();
    }
};

TEST_F(TextTypeEffectTest, FourCharactersOverOneSecondInQuarterFrames) {
    frameTime = 0.25f;
    struct Case {
        const char* content;
        TypeEffectType type;
        Lines frames;  // the text after each frame; the action finishes on the last
    } cases[] = {
        {"abcd", TypeEffectType::TypeIn, {"", "a", "ab", "abcd"}},
        {"abcd", TypeEffectType::TypeOut, {"abcd", "abc", "ab", ""}},
        // An emoji is two units: a cut between them leaves it out until both fit.
        {"a\xF0\x9F\x98\x80" "b", TypeEffectType::TypeIn, {"", "a", "a", "a\xF0\x9F\x98\x80" "b"}},
        {"<b>", TypeEffectType::TypeIn, {"", "", "<", "<b>"}},  // 3 units: markup is cut like text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + " " + TypeEffectTypeName(c.type));
        fsm::StateMachine* m = Effect([&](LazyTextTypeEffect& a) {
            a.textContent = std::string(c.content);
            a.effectType = c.type;
            a.time = 1.0f;
        });
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Step();
            EXPECT_EQ(text->Text(), c.frames[i]) << "frame " << i + 1;
            EXPECT_EQ(m->ActiveStateName(), i + 1 < c.frames.size() ? "Run" : "Done") << "frame " << i + 1;
        }
    }
}

TEST_F(TextTypeEffectTest, ATimeOfZeroShowsTheStartThenAtOnceTheEnd) {
    for (TypeEffectType type : {TypeEffectType::TypeIn, TypeEffectType::TypeOut}) {
        SCOPED_TRACE(TypeEffectTypeName(type));
        fsm::StateMachine* m = Effect([&](LazyTextTypeEffect& a) {
            a.textContent = std::string("hello");
            a.effectType = type;
            a.time = 0.0f;
        });
        Step();
        EXPECT_EQ(text->Text(), type == TypeEffectType::TypeIn ? "hello" : "");
        EXPECT_EQ(m->ActiveStateName(), "Done");
    }
}

TEST_F(TextTypeEffectTest, BoundValuesChangingMidEffectKeepTheCutWithinTheText) {
    frameTime = 0.25f;
    fsm::StateMachine* m = Effect([](LazyTextTypeEffect& a) {
        a.textContent.UseVariable("message");
        a.time.UseVariable("duration");
    }, [](fsm::StateMachine& sm) {
        sm.AddVariable("message", fsm::VariableType::String).Set(std::string("abcdefgh"));
        sm.AddVariable("duration", fsm::VariableType::Float).Set(1.0f);
    });
    Step(2);
    EXPECT_EQ(text->Text(), "ab");
    m->FindVariable("message")->Set(std::string("xy"));
    Step();
    EXPECT_EQ(text->Text(), "xy") << "4 of 8 units wanted, the new text has 2";
    m->FindVariable("message")->Set(std::string("longer text"));
    m->FindVariable("duration")->Set(0.25f);  // the counter (0.75 s) is far past it
    Step();
    EXPECT_EQ(text->Text(), "longer text");
    EXPECT_EQ(m->ActiveStateName(), "Done");
}

TEST_F(TextTypeEffectTest, WithoutA3DTextItWarnsAndFinishes) {
    fsm::StateMachine* m = OneAction<LazyTextTypeEffect>(Make("Plain"), [](LazyTextTypeEffect& a) {
        a.textContent = std::string("x");
    })->Fsm();
    Take();
    Step();
    EXPECT_EQ(Take(), Lines{"warning: User : Run : LazyTextTypeEffect : no 3D text on Plain"});
    EXPECT_EQ(m->ActiveStateName(), "Done");
}

}  // namespace
}  // namespace ardeno::statemachine
