// Resetting an action from its registration: the parameters it lists cleared, its plain
// values set back to a new action's, and only then the action's own Reset.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/action_registry.h"
#include "platform/fsm/state_machine.h"

namespace fsm {
namespace {

using engine::Json;

struct Resettable : StateAction {
    FloatParam speed{2.0f};  // a literal from the constructor: the reset clears it
    std::vector<IntParam> layers{IntParam(3)};
    EventParam done{"done"};
    OwnerDefault target;
    float gain = 0.5f;            // a plain value: back to a new action's
    IntParam unregistered{7};     // not in the registration: left alone
    StringParam label;            // the action's own default, set by its Reset
    bool speedClearedFirst = false;
    void Reset() override {
        label = std::string("own");
        speedClearedFirst = !speed.HasValue();
    }
};

// Not registered: AddAction runs only its own Reset.
struct Unregistered : StateAction {
    IntParam count{4};
    int resets = 0;
    void Reset() override { ++resets; }
};

class ActionResetTest : public engine::testing::WorldFixture {
protected:
    void SetUp() override {
        registry().Register<Resettable>("Resettable")
            .Param("speed", &Resettable::speed)
            .Param("layers", &Resettable::layers)
            .Param("done", &Resettable::done)
            .Param("target", &Resettable::target)
            .Param("gain", &Resettable::gain)
            .Param("label", &Resettable::label);
    }
    ActionRegistry& registry() { return world->GetSystem<ActionRegistry>(); }
    std::unique_ptr<StateAction> Create(const Json& params) {
        return registry().Create("Resettable", params, engine::FieldContext{*world, nullptr, {}});
    }
    static void ExpectDefaults(const Resettable& a) {
        EXPECT_FALSE(a.speed.HasValue());
        EXPECT_EQ(a.speed.Value(), 0.0f);
        EXPECT_TRUE(a.layers.empty());
        EXPECT_FALSE(a.done.IsSet());
        EXPECT_EQ(a.target.ownerOption, OwnerDefault::Option::UseOwner);
        EXPECT_FALSE(a.target.gameObject.HasValue());
        EXPECT_EQ(a.gain, 0.5f);
        EXPECT_EQ(a.label.Value(), "own");
        EXPECT_TRUE(a.speedClearedFirst) << "the action's own Reset runs after the registry's";
    }
};

TEST_F(ActionResetTest, TheRegistryMakesAnActionWithItsParametersClearedAndItsOwnDefaults) {
    const auto made = Create(Json());
    const auto& a = static_cast<const Resettable&>(*made);
    ExpectDefaults(a);
    EXPECT_EQ(a.unregistered.Value(), 7);
}

TEST_F(ActionResetTest, GivenValuesComeAfterTheReset) {
    const auto made = Create(Json::parse(R"({"speed": 3, "gain": 4, "label": "given"})"));
    const auto& a = static_cast<const Resettable&>(*made);
    EXPECT_EQ(a.speed.Value(), 3.0f);
    EXPECT_EQ(a.gain, 4.0f);
    EXPECT_EQ(a.label.Value(), "given");
}

TEST_F(ActionResetTest, AResetPutsBackEveryChangedValue) {
    const auto made = Create(Json());
    auto& a = static_cast<Resettable&>(*made);
    a.speed = 9.0f;
    a.layers.assign(2, IntParam(1));
    a.done.name = "later";
    a.target.Specify(Make("Other"));
    a.gain = 8;
    a.label = std::string("changed");
    a.unregistered = 1;
    registry().Reset(a);
    ExpectDefaults(a);
    EXPECT_EQ(a.unregistered.Value(), 1) << "not in the registration: left as it was";
}

TEST_F(ActionResetTest, AddActionResetsThroughTheRegistryAndAnUnregisteredTypeOnlyThroughItsOwnReset) {
    Resettable* registered = nullptr;
    Unregistered* other = nullptr;
    Make("Owner")->AddComponentWith<StateMachine>([&](StateMachine& m) {
        State& s = m.AddState("A");
        registered = s.AddAction<Resettable>();
        other = s.AddAction<Unregistered>();
    });
    ExpectDefaults(*registered);
    EXPECT_EQ(other->resets, 1);
    EXPECT_TRUE(other->count.HasValue());
    EXPECT_EQ(other->count.Value(), 4);
}

}  // namespace
}  // namespace fsm
