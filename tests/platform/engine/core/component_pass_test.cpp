// The generic per-component pass: who runs, when, and what a step may do.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/core/component_pass.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using Calls = std::vector<std::string>;

struct Member : Component {
    std::shared_ptr<Calls> calls;
    // Runs after the step is logged, so a member that destroys itself here has already left its
    // entry in the list.
    std::function<void(Member&)> onStep;  // what this member's step does besides logging
    void Step() {
        calls->push_back(GetGameObject()->Name() + "@" + FramePhaseName(GetWorld()->CurrentPhase()));
        if (onStep) onStep(*this);
    }
};

class MemberPass : public ComponentPass<Member, FramePhase::Render, SystemOrder::Renderer> {
public:
    using ComponentPass::ComponentPass;

protected:
    void RunOne(Member& m, World&) override { m.Step(); }
};

class ComponentPassTest : public testing::WorldFixture {
protected:
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    Member* Join(const std::string& name) {
        auto* m = Make(name)->AddComponentWith<Member>([&](Member& c) { c.calls = calls; });
        // Being created does not put a member in the pass; this explicit join does, and the order
        // of these calls is the order the pass runs in.
        world->GetSystem<MemberPass>().Join(*m);
        return m;
    }
    Calls Take() {
        // The vector is copied and then cleared in place, because every member holds the same one
        // through its shared pointer.
        Calls c = *calls;
        calls->clear();
        return c;
    }
};

TEST_F(ComponentPassTest, RunsLiveActiveEnabledMembersOnceInJoinOrderAtItsPhase) {
    Member* a = Join("a");
    Member* b = Join("b");
    Member* c = Join("c");
    world->GetSystem<MemberPass>().Join(*a);  // a second join changes nothing
    Step();
    EXPECT_EQ(Take(), (Calls{"a@Render", "b@Render", "c@Render"}));

    // Two ways of being switched off: b by its own flag, c through its object. Both are skipped
    // but stay in the pass.
    b->SetEnabled(false);
    c->GetGameObject()->SetActive(false);
    Step();
    EXPECT_EQ(Take(), (Calls{"a@Render"}));
    b->SetEnabled(true);
    world->DestroyImmediate(a->GetGameObject());
    Step();
    // b runs again without a second join. c is still inactive, so it logs nothing, yet it is one
    // of the two members counted below.
    EXPECT_EQ(Take(), (Calls{"b@Render"}));
    EXPECT_EQ(world->GetSystem<MemberPass>().Count(), 2u) << "the destroyed member left the pass";
}

TEST_F(ComponentPassTest, AStepMayDestroyMembersOrAddOne) {
    Member* first = Join("first");
    Member* second = Join("second");
    Member* third = Join("third");
    first->onStep = [&](Member& self) {
        self.onStep = nullptr;
        world->DestroyImmediate(second->GetGameObject());
        Join("late");
    };
    // Here the member destroys itself in the middle of its own step, and the pass has to get past
    // that.
    third->onStep = [&](Member& self) { world->DestroyImmediate(self.GetGameObject()); };
    Step();
    EXPECT_EQ(Take(), (Calls{"first@Render", "third@Render"}))
        << "a member destroyed before its turn is skipped; one joined during the pass waits";
    Step();
    // second and third are gone and first no longer has an extra step, so late, joined in the
    // previous frame, now gets its first turn.
    EXPECT_EQ(Take(), (Calls{"first@Render", "late@Render"}));
}

}  // namespace
}  // namespace engine
