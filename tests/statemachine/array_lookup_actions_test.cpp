// Arrays and lookups: ArrayPush, GetChildrenObjects and GetStringDictionary.
#include <gtest/gtest.h>

#include "statemachine/array_actions.h"
#include "statemachine/get_string_dictionary.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using fsm::VariableType;
using Lines = std::vector<std::string>;

// These tests fill array variables on a machine, run the lookup or push actions for one frame and
// compare the stored result with its text form. String arrays come from one shared helper, so key,
// data and list variables are all built the same way. Variables that an action may leave alone
// start with a recognisable value, which separates "not written" from "written with something
// else". Where an action chooses between events, the name of the active state tells which one was
// sent.
class ArrayLookupActionsTest : public testing::ActionFixture {
protected:
    // Adds a string array variable and fills it by index. The element type is the last argument of
    // AddVariable and has to be given, because ArrayPush compares element types.
    static fsm::Variable& Strings(fsm::StateMachine& m, const std::string& name, const std::vector<std::string>& items) {
        fsm::Variable& v = m.AddVariable(name, VariableType::Array, {}, VariableType::String);
        // The size must be set first, since SetAt writes to existing positions and the items are
        // stored by index.
        v.Resize(static_cast<int>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) v.SetAt(static_cast<int>(i), items[i]);
        return v;
    }
};

// The rows cover a normal push, an empty source and an empty destination. An empty source leaves
// the list as it was, and an empty destination ends up equal to the source.
TEST_F(ArrayLookupActionsTest, ArrayPushAppendsInOrderAndLeavesTheAddedArray) {
    struct Case {
        std::vector<std::string> array, added;
        const char* expected;
    } cases[] = {
        {{"a", "b"}, {"c"}, "[a, b, c]"},
        {{"a", "b"}, {}, "[a, b]"},
        {{}, {"c", "d"}, "[c, d]"},
    };
    for (const Case& c : cases) {
        fsm::StateMachine* m = nullptr;
        OneAction<ArrayPush>(Make("Arrays"), [](ArrayPush& a) {
            a.array.UseVariable("list");
            a.addedArray.UseVariable("more");
        }, [&](fsm::StateMachine& sm) {
            Strings(sm, "list", c.array);
            Strings(sm, "more", c.added);
            m = &sm;
        });
        Step();
        EXPECT_EQ(m->FindVariable("list")->ToText(), c.expected);
        // The source keeps its length: elements are copied out of it, not moved.
        EXPECT_EQ(m->FindVariable("more")->Length(), static_cast<int>(c.added.size()));
    }
}

// Both actions sit in one state and run in the same frame, in the order they were added. The first
// pushes the list onto itself, and the second tries to add int elements to the string list.
TEST_F(ArrayLookupActionsTest, ArrayPushOntoItselfDoublesAndRefusesOtherElementTypes) {
    fsm::StateMachine* m = Machine(Make("Arrays"), "User", [](fsm::StateMachine& sm) {
        Strings(sm, "list", {"a", "b"});
        // One element is enough to give the refused push something to add; an empty array could
        // pass without showing the refusal.
        sm.AddVariable("ints", VariableType::Array, {}, VariableType::Int).Resize(1);
        fsm::State& s = sm.AddState("Run");
        auto* self = s.AddAction<ArrayPush>();
        self->array.UseVariable("list");
        self->addedArray.UseVariable("list");
        auto* mixed = s.AddAction<ArrayPush>();
        mixed->array.UseVariable("list");
        mixed->addedArray.UseVariable("ints");
    });
    Take();
    Step();
    // Two elements become four, so the push takes the source's length from before it starts to
    // grow. The refused int push leaves no trace in this text.
    EXPECT_EQ(m->FindVariable("list")->ToText(), "[a, b, a, b]");
    EXPECT_EQ(Take(), Lines{"error: User : Run : ArrayPush : cannot push int elements into an array of string"});
}

// The grandchild sits one level deeper under A and must not appear. The result follows the order
// in which the children were made.
TEST_F(ArrayLookupActionsTest, GetChildrenObjectsListsDirectChildrenOnly) {
    engine::GameObject* node = Make("Node");
    engine::GameObject* a = Make("A", node);
    Make("Grandchild", a);
    engine::GameObject* b = Make("B", node);
    b->SetActive(false);  // inactive children are children too
    fsm::StateMachine* m = nullptr;
    OneAction<GetChildrenObjects>(Make("Lister"), [&](GetChildrenObjects& g) {
        g.storeArray.UseVariable("kids");
        // Specify names the object explicitly, so the children listed are those of Node and not
        // those of Lister, which runs the machine.
        g.objsNode.Specify(node);
    }, [&](fsm::StateMachine& sm) {
        fsm::Variable& kids = sm.AddVariable("kids", VariableType::Array, {}, VariableType::GameObject);
        kids.Resize(5);  // shrinks to the child count
        m = &sm;
    });
    Step();
    EXPECT_EQ(m->FindVariable("kids")->ToText(), "[A, B]");
}

// Key "x" is stored at indices 0 and 2, and the lookup must return "one" from index 0, not
// "three". "X" is missing because the comparison respects case.
TEST_F(ArrayLookupActionsTest, GetStringDictionaryTakesTheFirstExactKey) {
    struct Case {
        const char* key;
        const char* stored;
        const char* state;
    } cases[] = {
        {"x", "one", "Found"},
        {"y", "two", "Found"},
        {"X", "unchanged", "Missing"},
        {"z", "unchanged", "Missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fsm::StateMachine* m = Machine(Make("Dict"), "Dict", [&](fsm::StateMachine& sm) {
            Strings(sm, "keys", {"x", "y", "x"});
            Strings(sm, "data", {"one", "two", "three"});
            // A missing key must leave this text in place, so the store is not cleared on failure.
            sm.AddVariable("out", VariableType::String).Set(std::string("unchanged"));
            fsm::State& s = sm.AddState("Run");
            auto* d = s.AddAction<GetStringDictionary>();
            d->keyName = std::string(c.key);
            d->keyStringArray.UseVariable("keys");
            d->dataStringArray.UseVariable("data");
            d->storeString.UseVariable("out");
            d->foundKeyEvent.name = "found";
            d->notFoundKeyEvent.name = "missing";
            s.AddTransition("found", "Found");
            s.AddTransition("missing", "Missing");
            // This gives the finish event somewhere to go as well. If it were handled ahead of the
            // found or missing event, the machine would stand in "Finished" and the state check
            // would fail.
            s.AddTransition(fsm::kFinishedEvent, "Finished");
            sm.AddState("Found");
            sm.AddState("Missing");
            sm.AddState("Finished");
        });
        Step();
        EXPECT_EQ(m->FindVariable("out")->GetAs<std::string>(), c.stored);
        EXPECT_EQ(m->ActiveStateName(), c.state);
    }
}

// The key array is longer than the data array: "y" is found at index 1, while the data ends at
// index 0. That is reported as an error of its own, separate from a key that does not exist.
TEST_F(ArrayLookupActionsTest, GetStringDictionaryReportsAKeyWithoutData) {
    fsm::StateMachine* m = nullptr;
    OneAction<GetStringDictionary>(Make("Dict"), [](GetStringDictionary& d) {
        d.keyName = std::string("y");
        d.keyStringArray.UseVariable("keys");
        d.dataStringArray.UseVariable("data");
        d.storeString.UseVariable("out");
        d.notFoundKeyEvent.name = "missing";
    }, [&](fsm::StateMachine& sm) {
        Strings(sm, "keys", {"x", "y"});
        Strings(sm, "data", {"one"});
        sm.AddVariable("out", VariableType::String).Set(std::string("unchanged"));
        m = &sm;
    });
    Take();
    Step();
    EXPECT_EQ(Take(), Lines{"error: User : Run : GetStringDictionary : key 'y' is at index 1 but the data has only 1 elements"});
    // Nothing is stored for the out-of-range index, and the action still finishes instead of
    // waiting in "Run".
    EXPECT_EQ(m->FindVariable("out")->GetAs<std::string>(), "unchanged");
    EXPECT_EQ(m->ActiveStateName(), "Done");
}

}  // namespace
}  // namespace ardeno::statemachine
