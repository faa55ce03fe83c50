// Scene files and state-machine descriptions can create every action and component
// of the subsystem by name, with its parameters and fields.
#include <gtest/gtest.h>

#include <map>

#include "platform/engine/reflect/field_readers.h"
#include "platform/fsm/action_registry.h"
#include "statemachine/animation_send_fsm_event.h"
#include "statemachine/fsm_event_countdown_trigger.h"
#include "statemachine/global_variable_manager.h"
#include "statemachine/lazy_text_type_effect.h"
#include "statemachine/follow_target.h"
#include "statemachine/mouse_drag_target_2d.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using engine::Json;

class RegisterTypesTest : public testing::ActionFixture {
protected:
    std::vector<std::string> ParamNames(const std::string& action) {
        const fsm::ActionTypeInfo* info = world->GetSystem<fsm::ActionRegistry>().Find(action);
        if (!info) return {"<not registered>"};
        std::vector<std::string> out;
        for (const auto& p : info->params) out.push_back(p.name);
        return out;
    }
};

TEST_F(RegisterTypesTest, EveryActionRegistersItsParametersInOrder) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"GlobalVariableManager", {"targetFsmName"}},
        {"SetGlobalIntValue", {"variableName", "toIntValue", "everyFrame"}},
        {"SetGlobalFloatValue", {"variableName", "toFloatValue", "everyFrame"}},
        {"SetGlobalBoolValue", {"variableName", "toFsmBool", "everyFrame"}},
        {"SetGlobalStringValue", {"variableName", "toStringValue", "everyFrame"}},
        {"SetGlobalObjectValue", {"variableName", "toObjectValue", "everyFrame"}},
        {"SetGlobalVariable", {"variableName", "toValue", "everyFrame"}},
        {"SetGlobalArray", {"variableName", "toArray", "everyFrame"}},
        {"SetGlobalArrayValue", {"arrayName", "setIndex", "setValue", "everyFrame"}},
        {"GetGlobalVariable", {"variableName", "storeValue", "everyFrame"}},
        {"GetGlobalArray", {"variableName", "storeArray", "everyFrame"}},
        {"MouseDragTarget2D", {"dragTarget", "calculateBias", "freezeX", "freezeY", "freezeZ", "layerMask",
                               "invertMask", "draggingEndEvent", "limitXRange", "xLimitRange", "limitYRange",
                               "yLimitRange", "limitZRange", "zLimitRange"}},
        {"TouchDragTarget2D", {"dragTarget", "calculateBias", "freezeX", "freezeY", "freezeZ"}},
        {"FollowTarget", {"gameObject", "targetToFollow", "followPositionX", "followPositionY", "followPositionZ",
                          "followRotationX", "followRotationY", "followRotationZ", "space"}},
        {"LazyMaterialColorTo", {"gameObject", "colorName", "toColor", "time"}},
        {"LazySpriteColorTo", {"gameObject", "toColor", "time"}},
        {"LazyTextTypeEffect", {"gameObject", "textContent", "effectType", "time"}},
        {"ArrayPush", {"array", "addedArray"}},
        {"AudioFadeOut", {"gameObject", "fadeOutTime"}},
        {"ConvertStringToFloat", {"stringVariable", "floatVariable", "everyFrame"}},
        {"FloatMax", {"floatA", "floatB", "storeFloat", "everyFrame"}},
        {"FloatMin", {"floatA", "floatB", "storeFloat", "everyFrame"}},
        {"IntMin", {"intA", "intB", "storeInt", "everyFrame"}},
        {"IntRemainder", {"intVariable", "add", "maxValueRemainder", "everyFrame"}},
        {"GetChildrenObjects", {"storeArray", "objsNode"}},
        {"GetFPS", {"storeFloat", "everySecond"}},
        {"GetStringDictionary", {"keyName", "keyStringArray", "dataStringArray", "storeString", "notFoundKeyEvent",
                                 "foundKeyEvent"}},
        {"PlaySound2D", {"clip", "volume"}},
        {"SendEventByNameAsync", {"gameObject", "eventName", "delayedTime"}},
        {"SendEventByNameToChildren", {"gameObject", "eventName", "includeSubFSMs"}},
        {"SendJoint2DBreakEvent", {"gameObject", "sendEvent", "logBreakForce"}},
        {"SetCollider2DEnabled", {"gameObject", "isEnabled", "setAllColliders"}},
        {"SetParticleEmissionEnable", {"gameObject", "enable"}},
        {"SetPhysics2DCollisionLayermaskById", {"targetLayerId", "layersNotToCollide"}},
        {"SetPhysics2DCollisionLayermaskByName", {"targetLayerName", "layersNotToCollide"}},
        {"SetSimulated", {"gameObject", "simulated"}},
        {"SetSprite", {"gameObject", "spriteObj"}},
        {"SetSpriteColor", {"gameObject", "toColor", "everyFrame"}},
        {"SetUseGravity2DEnabled", {"gameObject", "isEnabled"}},
    };
    for (const auto& [name, params] : expected) EXPECT_EQ(ParamNames(name), params) << name;
}

TEST_F(RegisterTypesTest, ADescriptionBuildsTheActionsWithTheirValues) {
    engine::GameObject* host = Make("Host");
    const engine::FieldContext ctx{*world, host, {}};
    auto* machine = static_cast<fsm::StateMachine*>(world->Types().Create("StateMachine", *host, Json::parse(R"({
        "fsmName": "Main",
        "description": {
          "variables": [{"name": "count", "type": "int", "value": 1}],
          "states": [{"name": "Run", "actions": [
            {"type": "GlobalVariableManager", "params": {"targetFsmName": "Main"}},
            {"type": "SetGlobalIntValue", "params": {"variableName": "count", "toIntValue": 6}},
            {"type": "MouseDragTarget2D", "params": {"layerMask": [8, 9], "invertMask": true, "dragTarget": "owner"}},
            {"type": "LazyTextTypeEffect", "params": {"textContent": "hi", "effectType": "TypeOut", "time": 2}},
            {"type": "FollowTarget", "params": {"space": "Self", "targetToFollow": "Host"}}
          ]}]}})"), ctx));
    ASSERT_NE(machine, nullptr);
    const std::vector<fsm::StateAction*> actions = machine->FindState("Run")->Actions();
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(GlobalVariableManager::Instance(), actions[0]);
    EXPECT_EQ(GlobalVariableManager::Instance()->Store(), machine);
    auto* drag = dynamic_cast<MouseDragTarget2D*>(actions[2]);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->LayerMaskBits(), ~((1 << 8) | (1 << 9)));
    auto* type = dynamic_cast<LazyTextTypeEffect*>(actions[3]);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->effectType, TypeEffectType::TypeOut);
    EXPECT_EQ(type->time.Value(), 2.0f);
    EXPECT_EQ(dynamic_cast<FollowTarget*>(actions[4])->space, engine::Space::Self);
    Step();
    EXPECT_EQ(machine->FindVariable("count")->GetAs<int>(), 6);

    EXPECT_THROW(world->GetSystem<fsm::ActionRegistry>().Create(
                     "LazyTextTypeEffect", Json::parse(R"({"effectType": "Sideways"})"), ctx),
                 engine::FieldError);
}

// A new action of every registered type (the layer's own and the subsystem's) holds its
// parameters cleared, except the few whose default is a value.
TEST_F(RegisterTypesTest, ANewActionHasItsParametersClearedBesideItsDocumentedDefaults) {
    const std::map<std::pair<std::string, std::string>, std::string> defaults = {
        {{"ActivateGameObject", "activate"}, "True"},
        {{"SendEvent", "toSelf"}, "True"},
        {{"Wait", "time"}, "1"},
        {{"PlaySound2D", "volume"}, "1"},
        {{"LazyMaterialColorTo", "colorName"}, "_Color"},
        {{"MouseDragTarget2D", "calculateBias"}, "True"},
    };
    fsm::ActionRegistry& registry = world->GetSystem<fsm::ActionRegistry>();
    const engine::FieldContext ctx{*world, nullptr, {}};
    size_t seen = 0;
    for (const std::string& type : registry.Names()) {
        const std::unique_ptr<fsm::StateAction> action = registry.Create(type, Json(), ctx);
        registry.VisitParameters(*action, [&](const std::string& name, fsm::Parameter& p) {
            const auto d = defaults.find({type, name});
            if (d == defaults.end()) {
                EXPECT_FALSE(p.HasValue()) << type << "." << name << " reads " << p.ToText();
                return;
            }
            ++seen;
            EXPECT_TRUE(p.HasValue()) << type << "." << name;
            EXPECT_EQ(p.ToText(), d->second) << type << "." << name;
        });
    }
    EXPECT_EQ(seen, defaults.size()) << "every default above belongs to a registered parameter";
}

TEST_F(RegisterTypesTest, ComponentsAreMadeFromFieldsAndCalledByName) {
    engine::GameObject* host = Make("Host");
    fsm::StateMachine* m = Machine(host, "Main", [](fsm::StateMachine& sm) {
        sm.AddVariable("who", fsm::VariableType::GameObject);
        sm.AddState("Idle").AddTransition("ping", "Pinged");
        sm.AddState("Pinged");
    });
    Make("Chosen");
    const engine::FieldContext ctx{*world, host, {}};
    engine::TypeRegistry& types = world->Types();
    auto* bridge = types.Create("AnimationSendFSMEvent", *host, Json::parse(R"({"targetFSM": "Host"})"), ctx);
    types.Create("AssignFSMGameObject", *host, Json::parse(R"({"variableName": "who", "objectToAssign": "Chosen"})"), ctx);
    auto* trigger = static_cast<FsmEventCountdownTrigger*>(
        types.Create("FsmEventCountdownTrigger", *host, Json::parse(R"({"eventName": "later", "time": 2.5})"), ctx));
    EXPECT_EQ(trigger->time, 2.5f);
    EXPECT_EQ(trigger->eventName, "later");
    Step();
    EXPECT_EQ(m->FindVariable("who")->GetAs<fsm::ObjectRef>().Get(), world->Find("Chosen"));
    types.Invoke(*bridge, "SendFSMEvent", Json::array({"ping"}), ctx);
    EXPECT_EQ(m->ActiveStateName(), "Pinged");
    types.Invoke(*trigger, "StartCountdown", Json::array(), ctx);
    EXPECT_TRUE(trigger->Executed());
}

TEST_F(RegisterTypesTest, RegisteringAgainChangesNothing) {
    const std::vector<std::string> types = world->Types().Names();
    const std::vector<std::string> actions = world->GetSystem<fsm::ActionRegistry>().Names();
    statemachine::RegisterTypes(*world);
    EXPECT_EQ(world->Types().Names(), types);
    EXPECT_EQ(world->GetSystem<fsm::ActionRegistry>().Names(), actions);
}

}  // namespace
}  // namespace ardeno::statemachine
