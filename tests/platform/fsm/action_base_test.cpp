// The action base: reports naming state machine and state, joint-break forwarding,
// and the component-action cache.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/text_mesh.h"
#include "platform/fsm/component_action.h"
#include "platform/fsm/state_machine.h"

namespace fsm {
namespace {

struct Complainer : StateAction {
    void OnEnter() override {
        ReportWarning("Missing Audio Clip!");
        ReportError("Remainder Value should be greater than 0 !");
        Finish();
    }
};

struct JointWatcher : StateAction {
    bool want3D = false, want2D = false;
    std::vector<float> forces;
    std::vector<engine::Joint2D*> joints;
    void OnEnter() override {
        if (want3D) RequestJointBreakEvents();
        if (want2D) RequestJointBreak2DEvents();
    }
    void OnJointBreak(float force) override { forces.push_back(force); }
    void OnJointBreak2D(engine::Joint2D& joint) override { joints.push_back(&joint); }
};

struct Typist : ComponentAction<engine::TextMesh> {
    engine::GameObject* target = nullptr;
    int lookups = 0;
    void OnUpdate() override {
        const bool hadCache = static_cast<bool>(cachedComponent);
        if (!UpdateCache(target)) return;
        if (!hadCache) ++lookups;
        cachedComponent->SetText(cachedComponent->Text() + "a");
    }
};

class ActionBaseTest : public engine::testing::WorldFixture {};

TEST_F(ActionBaseTest, WarningsAndErrorsNameTheStateMachineAndTheState) {
    Make("Owner")->AddComponentWith<StateMachine>([](StateMachine& m) {
        m.fsmName = "Sound FSM";
        m.AddState("Play clip").AddAction<Complainer>();
    });
    Step();
    EXPECT_EQ(LogTexts(engine::LogLevel::Warning),
              (std::vector<std::string>{"Sound FSM : Play clip : Complainer : Missing Audio Clip!"}));
    EXPECT_EQ(LogTexts(engine::LogLevel::Error),
              (std::vector<std::string>{
                  "Sound FSM : Play clip : Complainer : Remainder Value should be greater than 0 !"}));
}

TEST_F(ActionBaseTest, JointBreaksReachTheActiveActionsThatAskedForThem) {
    JointWatcher *both = nullptr, *only2D = nullptr, *none = nullptr, *elsewhere = nullptr;
    StateMachine* m = Make("Chain")->AddComponentWith<StateMachine>([&](StateMachine& fsm) {
        State& a = fsm.AddState("A");
        both = a.AddAction<JointWatcher>();
        both->want3D = both->want2D = true;
        only2D = a.AddAction<JointWatcher>();
        only2D->want2D = true;
        none = a.AddAction<JointWatcher>();
        a.AddTransition("leave", "B");
        elsewhere = fsm.AddState("B").AddAction<JointWatcher>();
        elsewhere->want2D = true;
    });
    Step();
    // The joint type is only declared here; the state machine passes the reference on.
    alignas(std::max_align_t) unsigned char storage[64] = {};
    auto& joint = *reinterpret_cast<engine::Joint2D*>(storage);
    m->OnJointBreak(12.5f);
    m->OnJointBreak2D(joint);
    EXPECT_EQ(both->forces, (std::vector<float>{12.5f}));
    EXPECT_EQ(both->joints, (std::vector<engine::Joint2D*>{&joint}));
    EXPECT_TRUE(only2D->forces.empty());
    EXPECT_EQ(only2D->joints.size(), 1u);
    EXPECT_TRUE(none->forces.empty());
    EXPECT_TRUE(none->joints.empty());
    EXPECT_TRUE(elsewhere->joints.empty());  // its state is not active

    m->SendEvent("leave");
    m->OnJointBreak2D(joint);
    EXPECT_EQ(both->joints.size(), 1u);
    EXPECT_EQ(elsewhere->joints.size(), 1u);
}

TEST_F(ActionBaseTest, TheComponentActionCachesItsComponentAndReportsAMissingOne) {
    engine::GameObject* label = Make("Label");
    auto* text = label->AddComponent<engine::TextMesh>();
    Typist* typist = nullptr;
    Make("Owner")->AddComponentWith<StateMachine>([&](StateMachine& m) {
        m.fsmName = "Typing";
        typist = m.AddState("Type").AddAction<Typist>();
        typist->target = label;
    });
    Step(3);
    EXPECT_EQ(text->Text(), "aaa");
    EXPECT_EQ(typist->lookups, 1);

    typist->target = Make("Plain");
    Step();
    EXPECT_EQ(text->Text(), "aaa");
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Typing : Type : Typist : missing component: engine::TextMesh on Plain"));
}

}  // namespace
}  // namespace fsm
