// Building state machines from descriptions, as scene files do through the type
// registry, and rejecting faulty ones.
#include <gtest/gtest.h>

#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/text_mesh.h"
#include "platform/engine/media/texture.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/actions/call_operation.h"
#include "platform/fsm/register_types.h"
#include "platform/fsm/state_machine.h"

namespace fsm {
namespace {

using engine::Json;

struct Scoreboard : engine::Component {
    int score = 0;
    void AddScore(int points) { score += points; }
};

class DescriptionTest : public engine::testing::WorldFixture {
protected:
    void SetUp() override {
        RegisterTypes(*world);
        world->Types().Register<Scoreboard>("Scoreboard").Operation("AddScore", &Scoreboard::AddScore);
    }
    engine::FieldContext Ctx() { return engine::FieldContext{*world, nullptr, {}}; }
    StateMachine* Create(engine::GameObject* go, const Json& description) {
        return static_cast<StateMachine*>(
            world->Types().Create("StateMachine", *go, Json{{"description", description}}, Ctx()));
    }
};

const char* kFlow = R"({
  "name": "Flow",
  "startState": "Intro",
  "variables": [
    {"name": "delay", "type": "float", "value": 0.5},
    {"name": "points", "type": "int", "value": 3},
    {"name": "board", "type": "gameObject", "value": "Board"},
    {"name": "caption", "type": "object", "objectType": "TextMesh"},
    {"name": "names", "type": "array", "elementType": "string", "value": ["a", "b"]}
  ],
  "states": [
    {"name": "Idle"},
    {"name": "Intro",
     "actions": [{"type": "Wait", "params": {"time": {"variable": "delay"}}}],
     "transitions": {"FINISHED": "Score"}},
    {"name": "Score",
     "actions": [{"type": "CallOperation",
                  "params": {"gameObject": {"variable": "board"}, "behaviour": "Scoreboard",
                             "methodName": "AddScore",
                             "parameters": [{"type": "int", "variable": "points"}]}}],
     "transitions": [{"event": "again", "to": "Score"}]}
  ]
})";

TEST_F(DescriptionTest, ADescriptionBuildsARunningStateMachine) {
    engine::GameObject* board = Make("Board");
    auto* scores = board->AddComponent<Scoreboard>();
    frameTime = 0.25f;
    StateMachine* m = Create(Make("Director"), Json::parse(kFlow));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->fsmName, "Flow");
    EXPECT_EQ(m->FindVariable("board", VariableType::GameObject)->GetAs<ObjectRef>().Get(), board);
    EXPECT_EQ(m->FindVariable("caption")->GetObjectType(), ObjectType::Of<engine::TextMesh>());
    EXPECT_EQ(m->FindVariable("names")->ToText(), "[a, b]");
    Step(2);  // the wait of 0.5 s bound to "delay" ends on the second frame
    EXPECT_EQ(m->ActiveStateName(), "Score");
    EXPECT_EQ(scores->score, 3);
    m->FindVariable("points", VariableType::Int)->Set(4);
    m->SendEvent("again");
    EXPECT_EQ(scores->score, 7);
}

TEST_F(DescriptionTest, AFaultyDescriptionIsRejectedWithItsReasonAndAddsNothing) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"states": [{"name": "A", "actions": [{"type": "Dance"}]}]})", "unknown action type Dance"},
        {R"({"states": [{"name": "A", "actions": [{"type": "Wait", "params": {"tme": 1}}]}]})",
         "Wait has no parameter tme"},
        {R"({"states": [{"name": "A", "actions": [{"type": "Wait", "params": {"time": "soon"}}]}]})",
         "Wait parameter time"},
        {R"({"variables": [{"name": "v", "type": "decimal"}]})", "variable v: unknown type"},
        {R"({"variables": [{"name": "v", "type": "array"}]})", "variable v: \"elementType\""},
        {R"({"variables": [{"name": "v", "type": "object", "objectType": "Unicorn"}]})", "unknown object type Unicorn"},
        {R"({"states": [{"name": "A", "transitions": {"go": "Nowhere"}}]})", "unknown state 'Nowhere'"},
        {R"({"startState": "B", "states": [{"name": "A"}]})", "no start state 'B'"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "state A appears twice"},
        {R"({"states": [{"name": "A", "actions": [{"type": "SetVariable", "params": {"value": 3}}]}]})",
         "an any-type value needs"},
        // Misspelt keys, which were ignored with their values.
        {R"({"states": [{"nmae": "B", "name": "A"}]})", "state A: unknown key 'nmae'"},
        {R"({"name": "M", "strtState": "A", "states": [{"name": "A"}]})", "state machine: unknown key 'strtState'"},
        {R"({"states": [{"name": "A", "actions": [{"type": "Wait", "param": {"time": 1}}]}]})",
         "state A action Wait: unknown key 'param'"},
        {R"({"variables": [{"name": "v", "type": "int", "vaule": 3}]})", "variable v: unknown key 'vaule'"},
        {R"({"states": [{"name": "A", "transitions": [{"event": "go", "to": "A", "form": "B"}]}]})",
         "state A transition: unknown key 'form'"},
        {R"({"variables": [{"name": "d", "type": "float"}],
             "states": [{"name": "A", "actions": [{"type": "Wait", "params": {"time": {"variable": "d", "nmae": 1}}}]}]})",
         "a parameter: unknown key 'nmae'"},
    };
    for (const auto& c : cases) {
        engine::GameObject* go = Make("Broken");
        try {
            Create(go, Json::parse(c.json));
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const engine::FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(go->GetComponent<StateMachine>(), nullptr) << c.json;
    }
}

TEST_F(DescriptionTest, ParameterKindsReadTheirJsonForms) {
    const Json params = Json::parse(R"({
        "gameObject": "owner", "behaviour": {"variable": "kind"}, "methodName": null,
        "parameters": [{"type": "vector3", "value": [1, 2, 3]}, {"type": "string", "variable": ""}],
        "storeResult": {"type": "object", "objectType": "engine::Texture", "value": null}})");
    std::unique_ptr<StateAction> a =
        world->GetSystem<ActionRegistry>().Create("CallOperation", params, Ctx());
    auto& call = static_cast<CallOperation&>(*a);
    EXPECT_EQ(call.gameObject.ownerOption, OwnerDefault::Option::UseOwner);
    EXPECT_EQ(call.behaviour.VariableName(), "kind");
    EXPECT_FALSE(call.methodName.HasValue());
    ASSERT_EQ(call.parameters.size(), 2u);
    EXPECT_EQ(call.parameters[0].Type(), VariableType::Vector3);
    EXPECT_EQ(call.parameters[0].ToText(), "(1, 2, 3)");
    EXPECT_TRUE(call.parameters[1].IsNone());
    EXPECT_EQ(call.storeResult.GetObjectType(), ObjectType::Of<engine::Texture>());
}

}  // namespace
}  // namespace fsm
