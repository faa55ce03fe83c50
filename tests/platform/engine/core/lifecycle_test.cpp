// Hook order at load and in the frame loop, activation, enabling and hook errors.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using testing::HookRecorder;
using Calls = std::vector<std::string>;

class LifecycleTest : public testing::RecordingFixture {};

// Logs the frame phases it sees, and starts a routine that logs its resumes.
class PhaseProbe : public Component {
public:
    std::shared_ptr<Calls> calls;
    void Start() override {
        calls->push_back("Start");
        // Called after "Start" is logged, so the routine's first entry follows it.
        StartRoutine(Loop());
    }
    void Update() override { calls->push_back("Update"); }
    void LateUpdate() override { calls->push_back("LateUpdate"); }
    void OnGUI() override { calls->push_back("OnGUI"); }
    Routine Loop() {
        for (;;) {
            calls->push_back("routine");
            // Gives control back until the next frame. The loop has no end of its own, so it logs
            // once for each resume.
            co_await NextFrame();
        }
    }
};

TEST_F(LifecycleTest, LoadRunsEveryCreationHookBeforeAnyStart) {
    {
        // While this scope is open, hooks are held back. They are sent when it closes, at the
        // brace before the next check.
        World::LoadScope load(*world);
        GameObject* a = Make("a");
        GameObject* b = Make("b");
        Rec(a, "a");
        Rec(b, "b");
        EXPECT_TRUE(calls->empty()) << "no hook runs while the set is being created";
    }
    // Grouped by hook, not by object: every Awake comes before the first OnEnable, so in a loaded
    // set an OnEnable can count on the others having awoken.
    EXPECT_EQ(Take(), (Calls{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    Step();
    // Each hook goes through all components before the next one begins, so both have started
    // before either updates.
    EXPECT_EQ(Take(), (Calls{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                             "a.OnGUI", "b.OnGUI"}));
}

TEST_F(LifecycleTest, FrameOrderPutsRoutinesAfterUpdateAndBeforeLateUpdate) {
    auto* p = Make("p")->AddComponentWith<PhaseProbe>([&](PhaseProbe& c) { c.calls = calls; });
    (void)p;
    Step();
    EXPECT_EQ(Take(), (Calls{"Start", "routine", "Update", "LateUpdate", "OnGUI"}))
        << "a routine's first step runs inside the start call";
    Step();
    // The routine now resumes between Update and LateUpdate. In the first frame it had already run
    // within Start, so it did not run again there.
    EXPECT_EQ(Take(), (Calls{"Update", "routine", "LateUpdate", "OnGUI"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringFrameStartsOnTheNextFrame) {
    struct Spawner : Component {
        std::shared_ptr<Calls> calls;
        bool done = false;
        void Update() override {
            // Without this guard every frame would add one more recorder, and the second frame's
            // log would hold new creation hooks.
            if (done) return;
            done = true;
            auto* r = GetGameObject()->AddComponentWith<HookRecorder>([&](HookRecorder& h) {
                h.calls = calls;
                h.id = "new";
            });
            (void)r;
        }
    };
    Make("s")->AddComponentWith<Spawner>([&](Spawner& s) { s.calls = calls; });
    Step();
    // Awake and OnEnable run inside the call that adds the component. It gets no LateUpdate or
    // OnGUI in that frame either, since it has not started.
    EXPECT_EQ(Take(), (Calls{"new.Awake", "new.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Calls{"new.Start", "new.Update", "new.LateUpdate", "new.OnGUI"}));
}

TEST_F(LifecycleTest, HierarchyActivationFiresEnableAndDisableHooks) {
    GameObject* root = Make("root");
    GameObject* child = Make("child", root);
    Rec(root, "root");
    Rec(child, "child");
    // Drops the creation hooks. This test never steps, so from here on the log holds only what
    // switching and moving objects cause.
    Take();

    root->SetActive(false);
    EXPECT_EQ(Take(), (Calls{"root.OnDisable", "child.OnDisable"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
    // Switching off the parent changes the child's state in the hierarchy but leaves its own flag
    // alone. That flag decides whether it comes back with the parent.
    EXPECT_TRUE(child->ActiveSelf());

    child->SetActive(false);  // already inactive in the hierarchy: nothing fires
    EXPECT_TRUE(Take().empty());
    root->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"root.OnEnable"})) << "the child stays off by its own flag";
    child->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"child.OnEnable"}));

    // Moving under an inactive parent counts as deactivation.
    GameObject* off = Make("off");
    off->SetActive(false);
    // The child's own flag is on at this point, so the inactive new parent alone turns it off.
    // That parent has no recorder and logs nothing.
    child->GetTransform().SetParent(&off->GetTransform());
    EXPECT_EQ(Take(), (Calls{"child.OnDisable"}));
    // With no parent left, only the child's own flag counts, and it is active again.
    child->GetTransform().SetParent(nullptr);
    EXPECT_EQ(Take(), (Calls{"child.OnEnable"}));
}

TEST_F(LifecycleTest, AwakeWaitsUntilTheObjectFirstBecomesActive) {
    GameObject* go = Make("go");
    go->SetActive(false);
    // Adding a component to an inactive object sends no Awake; it is kept for the first
    // activation.
    HookRecorder* r = Rec(go, "r");
    EXPECT_TRUE(Take().empty());
    Step();
    EXPECT_TRUE(Take().empty()) << "an inactive object gets no hooks";
    go->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"r.Awake", "r.OnEnable"}));
    // Switched off after OnEnable but before any frame, so the pending Start has not run yet.
    r->SetEnabled(false);
    Step();
    EXPECT_EQ(Take(), (Calls{"r.OnDisable"})) << "a disabled component neither starts nor updates";
    r->SetEnabled(true);
    Step();
    // Start was held back while the component was disabled and comes in the first frame in which
    // it is enabled. Awake is not repeated.
    EXPECT_EQ(Take(), (Calls{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate", "r.OnGUI"}));
}

// The hooks a short history of one component on one object sends, past its creation.
TEST_F(LifecycleTest, EachTransitionSendsItsHooksOnlyWhenTheyAreDue) {
    struct Case {
        const char* name;
        // If true, Awake and OnEnable are sent before the history begins and are thrown away; if
        // false, the history itself may cause them.
        bool startActive;
        std::function<void(GameObject&, HookRecorder&, World&)> history;
        Calls expected;
    };
    const Case cases[] = {
        {"disabled before its object is first active: Awake only", false,
         [](GameObject& go, HookRecorder& r, World&) {
             // Disabled first, then activated: the object becoming active still wakes the
             // component, but its own flag holds back OnEnable.
             r.SetEnabled(false);
             go.SetActive(true);
         },
         {"r.Awake"}},
        {"never awoken: no OnDestroy", false,
         [](GameObject&, HookRecorder& r, World& w) { w.DestroyImmediate(static_cast<Object*>(&r)); }, {}},
        {"disabled, then its object hidden: no second OnDisable", true,
         [](GameObject& go, HookRecorder& r, World&) {
             // This sends the one OnDisable. The object's two changes after it send nothing,
             // because the component is off by its own flag throughout.
             r.SetEnabled(false);
             go.SetActive(false);
             go.SetActive(true);
         },
         {"r.OnDisable"}},
        {"destroyed: enabling it again sends nothing", true,
         [](GameObject& go, HookRecorder& r, World& w) {
             w.DestroyImmediate(static_cast<Object*>(&r));
             r.SetEnabled(false);
             r.SetEnabled(true);
             go.SetActive(false);
             go.SetActive(true);
         },
         {"r.OnDisable", "r.OnDestroy"}},
    };
    for (const Case& c : cases) {
        // All cases share one world, and the objects of earlier cases stay in it. They add nothing
        // to the log, since no frame is stepped.
        GameObject* go = Make(c.name);
        go->SetActive(c.startActive);
        HookRecorder* r = Rec(go, "r");
        // Removes the creation hooks of the cases that start active, so the expected lists cover
        // the history alone.
        Take();
        c.history(*go, *r, *world);
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Made before the recorder's object so that, with updates running in creation order, the throw
    // comes before the other Update it must not stop.
    GameObject* a = Make("Broken");
    a->AddComponent<Thrower>();
    Rec(Make("after"), "after");
    Take();
    Step();
    EXPECT_EQ(Take(), (Calls{"after.Start", "after.Update", "after.LateUpdate", "after.OnGUI"}));
    // The message names the component type, the hook and the object, followed by the exception's
    // own text.
    EXPECT_TRUE(Logged(LogLevel::Error, "Exception in Thrower.Update on 'Broken': boom"))
        << ::testing::PrintToString(LogTexts());
}

TEST_F(LifecycleTest, TimeAdvancesScaledAndSmoothed) {
    world->SetTimeScale(0.5f);
    // Steps the world directly with a real frame time of 0.1 s. At scale 0.5 each frame advances
    // game time by 0.05 s, so two frames give 0.1 s.
    world->Step(0.1f);
    world->Step(0.1f);
    const Time& t = world->GetTime();
    EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.1f);
    EXPECT_FLOAT_EQ(t.time, 0.1f);
    // Both frames had the same scaled length, so the smoothed value equals it.
    EXPECT_FLOAT_EQ(t.smoothDeltaTime, 0.05f);
    // The fixed step is not scaled: it reads 0.02 and not 0.01.
    EXPECT_FLOAT_EQ(t.fixedDeltaTime, 0.02f);
    EXPECT_EQ(t.frameCount, 2);
    world->SetTimeScale(0);
    world->Step(0.1f);
    // At scale zero a frame still runs, but game time stays at the 0.1 s reached before.
    EXPECT_FLOAT_EQ(world->GetTime().time, 0.1f);
}

}  // namespace
}  // namespace engine
