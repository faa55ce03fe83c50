// The phases of a frame in their written order, systems placed by their order key,
// and the phase a hook or a system sees itself in.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using Calls = std::vector<std::string>;

// A system at order key Key that logs "<Key>.<hook>@<phase>" for every phase hook.
template <int Key, int Tag = 0>
class ProbeSystem : public EngineSystem {
public:
    explicit ProbeSystem(World&) {}
    // Null until Probe sets it. Note checks for that, so a system without a list runs silently.
    std::shared_ptr<Calls> calls;
    std::function<void(World&)> onFrameBegin;  // once, on the next frame begin

    // Only Key decides the place. Tag merely makes a separate type, so ProbeSystem<700, 2> and
    // ProbeSystem<700, 1> are two systems with equal order.
    SystemOrder Order() const override { return static_cast<SystemOrder>(Key); }
    void OnFrameBegin(World& w) override {
        // Logged before the callback runs, so this system's entry comes ahead of anything the
        // callback causes.
        Note(w, "OnFrameBegin");
        // Moved to a local first, so the function stays alive while it runs. A moved-from
        // std::function has no guaranteed state, hence the explicit reset that keeps it to one
        // call.
        if (auto f = std::move(onFrameBegin)) {
            onFrameBegin = nullptr;
            f(w);
        }
    }
    void OnBeforeUpdate(World& w) override { Note(w, "OnBeforeUpdate"); }
    void OnAfterUpdate(World& w) override { Note(w, "OnAfterUpdate"); }
    void OnRender(World& w) override { Note(w, "OnRender"); }
    void OnFrameEnd(World& w) override { Note(w, "OnFrameEnd"); }

private:
    void Note(World& w, const char* hook) {
        std::string name = std::to_string(Key);
        // A zero tag is left out of the name: key 600 logs as "600", key 700 with tag 2 as
        // "700/2".
        if (Tag) name += "/" + std::to_string(Tag);
        if (calls) calls->push_back(name + "." + hook + "@" + FramePhaseName(w.CurrentPhase()));
    }
};

// A component that logs "c.<hook>@<phase>", with a routine that logs its resumes.
class PhaseComponent : public Component {
public:
    std::shared_ptr<Calls> calls;
    bool destroyInUpdate = false;
    void Start() override {
        Note("Start");
        // The routine runs up to its first wait inside this call, which is why its first entry
        // carries the Start phase.
        StartRoutine(Loop());
    }
    void Update() override {
        Note("Update");
        // Destroys this component only, not its object. The call comes after the Update entry is
        // logged.
        if (destroyInUpdate) GetWorld()->Destroy(this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnGUI() override { Note("OnGUI"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { calls->push_back(std::string("c.") + hook + "@" + FramePhaseName(GetWorld()->CurrentPhase())); }
    Routine Loop() {
        for (;;) {
            // Logged before the wait, so the list gets one entry for the first run and one for
            // each later resume.
            Note("routine");
            co_await NextFrame();
        }
    }
};

class FramePhaseTest : public testing::WorldFixture {
protected:
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    template <class S> S& Probe() {
        // The first request for a system creates it, so the order of Probe calls is the creation
        // order. The list is set only after that.
        S& s = world->GetSystem<S>();
        s.calls = calls;
        return s;
    }
    Calls Take() {
        Calls c = *calls;
        calls->clear();
        return c;
    }
};

TEST_F(FramePhaseTest, EveryPhaseRunsInItsWrittenOrder) {
    // Made last-first: the keys, not the creation order, place them.
    Probe<ProbeSystem<5000>>();
    Probe<ProbeSystem<50>>();
    // PhaseComponent logs without a null check, so its list has to be set in this initializer,
    // which runs before its hooks.
    auto* c = Make("c")->AddComponentWith<PhaseComponent>([&](PhaseComponent& p) { p.calls = calls; });
    EXPECT_EQ(world->CurrentPhase(), FramePhase::Idle);
    Step();
    // Within each system phase 50 comes before 5000, although it was made second. The routine has
    // no entry in the Routines phase here: it first ran in Start and is waiting for the next
    // frame.
    EXPECT_EQ(Take(), (Calls{"50.OnFrameBegin@FrameBegin", "5000.OnFrameBegin@FrameBegin",  //
                             "c.Start@Start", "c.routine@Start",                            //
                             "50.OnBeforeUpdate@BeforeUpdate", "5000.OnBeforeUpdate@BeforeUpdate",
                             "c.Update@Update",  //
                             "50.OnAfterUpdate@AfterUpdate", "5000.OnAfterUpdate@AfterUpdate",
                             "c.LateUpdate@LateUpdate", "c.OnGUI@Gui",  //
                             "50.OnRender@Render", "5000.OnRender@Render",
                             "50.OnFrameEnd@FrameEnd", "5000.OnFrameEnd@FrameEnd"}));
    EXPECT_EQ(world->CurrentPhase(), FramePhase::Idle);

    c->destroyInUpdate = true;
    Step();
    // Destroy was called in Update, yet the routine still resumes, and LateUpdate and OnGUI still
    // run. The component's last two hooks come in a phase of their own, after every system's
    // OnFrameEnd.
    EXPECT_EQ(Take(), (Calls{"50.OnFrameBegin@FrameBegin", "5000.OnFrameBegin@FrameBegin",
                             "50.OnBeforeUpdate@BeforeUpdate", "5000.OnBeforeUpdate@BeforeUpdate",
                             "c.Update@Update", "c.routine@Routines",  //
                             "50.OnAfterUpdate@AfterUpdate", "5000.OnAfterUpdate@AfterUpdate",
                             "c.LateUpdate@LateUpdate", "c.OnGUI@Gui",  //
                             "50.OnRender@Render", "5000.OnRender@Render",
                             "50.OnFrameEnd@FrameEnd", "5000.OnFrameEnd@FrameEnd",  //
                             "c.OnDisable@Destroy", "c.OnDestroy@Destroy"}));
}

TEST_F(FramePhaseTest, EqualKeysRunInCreationOrder) {
    // Tag 2 is made before tag 1, so sorting by tag would give the wrong result. Key 600 is made
    // last and must still run first.
    Probe<ProbeSystem<700, 2>>();
    Probe<ProbeSystem<700, 1>>();
    Probe<ProbeSystem<600>>();
    Step();
    const Calls all = Take();
    // Only the three FrameBegin entries are compared; the later phases of the frame follow them in
    // the list.
    EXPECT_EQ(Calls(all.begin(), all.begin() + 3),
              (Calls{"600.OnFrameBegin@FrameBegin", "700/2.OnFrameBegin@FrameBegin", "700/1.OnFrameBegin@FrameBegin"}));
}

TEST_F(FramePhaseTest, SystemMadeDuringAPhaseJoinsAtItsPlace) {
    // Runs from inside the OnFrameBegin of system 600, so both new systems appear while the world
    // is going through its systems for that phase.
    Probe<ProbeSystem<600>>().onFrameBegin = [this](World&) {
        Probe<ProbeSystem<300>>();  // its place has passed: from the next phase on
        Probe<ProbeSystem<900>>();  // still ahead: runs in this phase
    };
    Step();
    const Calls all = Take();
    // Two entries from FrameBegin, 600 and the new 900, then all three systems in key order in
    // BeforeUpdate. 300 therefore has no FrameBegin entry in this frame.
    EXPECT_EQ(Calls(all.begin(), all.begin() + 5),
              (Calls{"600.OnFrameBegin@FrameBegin", "900.OnFrameBegin@FrameBegin", "300.OnBeforeUpdate@BeforeUpdate",
                     "600.OnBeforeUpdate@BeforeUpdate", "900.OnBeforeUpdate@BeforeUpdate"}))
        << "no system runs twice in a phase, none is skipped after it";
}

}  // namespace
}  // namespace engine
