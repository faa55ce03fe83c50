// Hooks around the load of a set (World::LoadScope): the set's components wait for
// the end of the load, while objects already in the scene that are shown, hidden,
// moved or enabled during it get their hooks at once.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using Calls = std::vector<std::string>;

// Records its hooks and, once started, a routine step each frame.
class Ticker : public testing::HookRecorder {
public:
    void Start() override {
        HookRecorder::Start();
        StartRoutine(Tick());
    }
    Routine Tick() {
        for (;;) {
            if (calls) calls->push_back(id + ".tick");
            co_await NextFrame();
        }
    }
};

class LoadScopeTest : public testing::RecordingFixture {
protected:
    Ticker* Tick(GameObject* go, const std::string& id) {
        return go->AddComponentWith<Ticker>([&](Ticker& t) {
            t.calls = calls;
            t.id = id;
        });
    }
    // The calls without the per-frame hooks, which every test would repeat.
    Calls Events() {
        Calls out;
        for (const auto& c : Take())
            if (c.find(".Update") == std::string::npos && c.find(".LateUpdate") == std::string::npos &&
                c.find(".OnGUI") == std::string::npos)
                out.push_back(c);
        return out;
    }
};

TEST_F(LoadScopeTest, HidingAnObjectOfTheSceneDuringALoadDisablesItAndStopsItsRoutines) {
    GameObject* old = Make("old");
    Tick(old, "old");
    Step();
    EXPECT_EQ(Events(), (Calls{"old.Awake", "old.OnEnable", "old.Start", "old.tick"}));
    {
        World::LoadScope load(*world);
        Rec(Make("new"), "new");
        old->SetActive(false);
        EXPECT_EQ(Events(), (Calls{"old.OnDisable"})) << "at once, not at the end of the load";
    }
    EXPECT_EQ(Events(), (Calls{"new.Awake", "new.OnEnable"}));
    Step(2);
    EXPECT_EQ(Events(), (Calls{"new.Start"})) << "the hidden object's routine no longer runs";
    old->SetActive(true);
    EXPECT_EQ(Events(), (Calls{"old.OnEnable"}));
}

TEST_F(LoadScopeTest, AnInactiveObjectShownDuringALoadIsWokenAndStarted) {
    GameObject* waiting = Make("waiting");
    waiting->SetActive(false);
    Tick(waiting, "waiting");
    Step();
    EXPECT_TRUE(Events().empty());
    {
        World::LoadScope load(*world);
        Rec(Make("new"), "new");
        waiting->SetActive(true);
        EXPECT_EQ(Events(), (Calls{"waiting.Awake", "waiting.OnEnable"}));
    }
    EXPECT_EQ(Events(), (Calls{"new.Awake", "new.OnEnable"}));
    Step();
    EXPECT_EQ(Events(), (Calls{"waiting.Start", "waiting.tick", "new.Start"}));
}

TEST_F(LoadScopeTest, MovingAndEnablingObjectsOfTheSceneDuringALoadRunTheirHooks) {
    GameObject* hidden = Make("hidden");
    hidden->SetActive(false);
    GameObject* shown = Make("shown");
    GameObject* mover = Make("mover", shown);
    Tick(mover, "mover");
    GameObject* other = Make("other");
    testing::HookRecorder* rec = Rec(other, "other");
    Step();
    Take();
    {
        World::LoadScope load(*world);
        mover->GetTransform().SetParent(&hidden->GetTransform());
        EXPECT_EQ(Events(), (Calls{"mover.OnDisable"}));
        rec->SetEnabled(false);
        EXPECT_EQ(Events(), (Calls{"other.OnDisable"}));
        rec->SetEnabled(true);
        EXPECT_EQ(Events(), (Calls{"other.OnEnable"}));
        mover->GetTransform().SetParent(&shown->GetTransform());
        EXPECT_EQ(Events(), (Calls{"mover.OnEnable"}));
        mover->GetTransform().SetParent(&hidden->GetTransform());
    }
    EXPECT_EQ(Events(), (Calls{"mover.OnDisable"}));
    Step();
    EXPECT_TRUE(Events().empty()) << "no routine on the moved-away object";
}

TEST_F(LoadScopeTest, TheSetsOwnObjectsTakeTheirStateAtTheEndOfTheLoad) {
    GameObject* anchor = Make("anchor");
    anchor->SetActive(false);
    Rec(anchor, "anchor");
    GameObject* later = nullptr;
    {
        World::LoadScope load(*world);
        GameObject* a = Make("a", anchor);  // under an object of the scene
        Rec(a, "a");
        GameObject* b = Make("b");
        Rec(b, "b");
        later = Make("later");
        Rec(later, "later");
        b->SetActive(false);
        b->SetActive(true);
        later->SetActive(false);
        anchor->SetActive(true);
        EXPECT_EQ(Events(), (Calls{"anchor.Awake", "anchor.OnEnable"}))
            << "the set's components under it wait for the end of the load";
        Rec(anchor, "anchor2");
        EXPECT_TRUE(Events().empty()) << "a component added to an object of the scene joins the set";
    }
    EXPECT_EQ(Events(), (Calls{"a.Awake", "b.Awake", "anchor2.Awake", "a.OnEnable", "b.OnEnable", "anchor2.OnEnable"}))
        << "once each, and not for the object hidden at the end";
    later->SetActive(true);
    EXPECT_EQ(Events(), (Calls{"later.Awake", "later.OnEnable"}));
}

}  // namespace
}  // namespace engine
